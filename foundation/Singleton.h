#pragma once

// The one body of the program's process-wide objects: instance() makes the object on first use,
// release() deletes it, and a later instance() makes a fresh one. A class T derives from
// Singleton<T>, names instance() and release() among its public members with using declarations,
// and befriends Singleton<T> so that its constructor and destructor may stay private.
template <typename T> class Singleton {
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    static T* instance()
    {
        if (!s_instance)
            s_instance = new T;
        return s_instance;
    }

    static void release()
    {
        delete s_instance;
        s_instance = nullptr;
    }

protected:
    Singleton() = default;
    ~Singleton() = default;

private:
    static inline T* s_instance = nullptr;
};
