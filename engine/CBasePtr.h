#pragma once

#include <utility>

// The single owner of one engine object. The engine hands objects out through
// factory functions; dropping the holder, or giving it another object, calls the
// held object's release(), which is the engine's way to stop and free it.
// A null holder means that the engine call failed. Holders move, never copy.
template <class T> class CBasePtr {
public:
    CBasePtr() = default;
    explicit CBasePtr(T* object)
        : m_object(object)
    {
    }
    CBasePtr(std::nullptr_t) { }
    ~CBasePtr() { releaseHeld(); }

    CBasePtr(const CBasePtr&) = delete;
    CBasePtr& operator=(const CBasePtr&) = delete;

    CBasePtr(CBasePtr&& other) noexcept
        : m_object(std::exchange(other.m_object, nullptr))
    {
    }
    CBasePtr& operator=(CBasePtr&& other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.m_object, nullptr));
        return *this;
    }
    CBasePtr& operator=(std::nullptr_t)
    {
        reset();
        return *this;
    }

    // Takes object and releases the one held before. Handing back the object
    // already held changes nothing: releasing it would leave the holder dangling.
    void reset(T* object = nullptr)
    {
        if (object == m_object)
            return;
        T* old = std::exchange(m_object, object);
        if (old)
            old->release();
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    bool isNull() const { return m_object == nullptr; }

private:
    void releaseHeld()
    {
        if (m_object)
            std::exchange(m_object, nullptr)->release();
    }

    T* m_object = nullptr;
};

template <class T> bool operator==(const CBasePtr<T>& holder, std::nullptr_t)
{
    return holder.isNull();
}

template <class T> bool operator!=(const CBasePtr<T>& holder, std::nullptr_t)
{
    return !holder.isNull();
}
