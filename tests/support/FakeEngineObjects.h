#pragma once

// The fake engine's objects. Each logs its operations as "<interface>::<operation>"
// and answers with FakeEngine's scripted results under the same name; release()
// logs, counts and deletes the object.

#include "FakeEngine.h"

#include <QImage>
#include <QSize>

#include <memory>

// Inherited privately, so the program sees only the engine interface. The destructor is protected
// and not virtual: objects are destroyed through their own class, not through this base.
class FakeObject {
protected:
    // The name must be that of the interface, not of the fake, because tests use it for
    // liveObjects() and as the prefix of operation names.
    explicit FakeObject(const char* className)
        : m_className(QString::fromLatin1(className))
    {
        FakeEngine::instance().objectCreated(m_className);
    }
    // Runs however the object ends, so a canvas destroyed together with its owner is counted as
    // released too, although it logs no release.
    ~FakeObject() { FakeEngine::instance().objectReleased(m_className); }

    // Builds the key for log, answers and failures alike: "CCameraObject" and "duration" give
    // "CCameraObject::duration".
    QString qualified(const char* operation) const { return m_className + QStringLiteral("::") + operation; }
    void log(const char* operation, const QVariantList& args = {}) const
    {
        FakeEngine::instance().record(qualified(operation), args);
    }
    // Pass the same arguments as to log(), since the first one can select an answer set with
    // setResultFor(). Without a script the result is fallback, by default T().
    template <class T> T answer(const char* operation, const QVariantList& args, const T& fallback = T()) const
    {
        return FakeEngine::instance().result<T>(qualified(operation), args, fallback);
    }
    // Logs the operation and answers it; a 0 answer writes a small PNG at path.
    int writePicture(const char* operation, const QString& path, const QVariantList& args) const
    {
        log(operation, args);
        const int code = answer<int>(operation, args);
        // Any other code leaves the path untouched, so scripting a non-zero answer gives a test
        // the failed case without a file. The format is named explicitly, so QImage does not go by
        // the suffix and a path ending in .jpg gets PNG data as well.
        if (code == 0)
            QImage(16, 16, QImage::Format_ARGB32).save(path, "PNG");
        return code;
    }

private:
    QString m_className;
};

// Drawing commands are only logged: undo() and redo() keep no history, and setNumber() does not
// count on.
class FakeScreenCanvasObject : public CScreenCanvasObject, private FakeObject {
public:
    FakeScreenCanvasObject()
        : FakeObject("CScreenCanvasObject")
    {
    }
    // Public, unlike the destructors of the other fakes, because the unique_ptr in FakeCanvasOwner
    // has to delete the canvas.
    ~FakeScreenCanvasObject() override = default;

    void setPenSize(double size) override { log("setPenSize", { size }); }
    void setColor(ColorRef color) override { log("setColor", { color }); }
    void setBackgroundColor(ColorRef color) override { log("setBackgroundColor", { color }); }
    void setFontFamily(const QString& family) override { log("setFontFamily", { family }); }
    void setNumber(int nextNumber) override { log("setNumber", { nextNumber }); }
    void start(int shape) override { log("start", { shape }); }
    void stop() override { log("stop"); }
    void redo() override { log("redo"); }
    void undo() override { log("undo"); }
    void clear() override { log("clear"); }
};

// The canvas of a recorder or a capture: made on the first request, dies with its owner.
class FakeCanvasOwner {
protected:
    // Takes the qualified name, such as "CScreenRecoderObject::canvas", which is also what a test
    // gives to setFactoryFails(). The returned pointer stays owned here, so the caller must not
    // delete it or use it after the owner's release().
    CScreenCanvasObject* canvasFor(const QString& operation, CScreenCanvasCallback* callback)
    {
        FakeEngine& engine = FakeEngine::instance();
        // Done on every request, even one that fails or returns the existing canvas, so the latest
        // callback counts.
        engine.updateCallbacks([&](FakeEngine::Callbacks& callbacks) { callbacks.canvas = callback; });
        // Comes before the look at m_canvas, so an existing canvas is withheld while failing is on
        // and the same one is handed out again once it is off.
        if (engine.factoryFails(operation))
            return nullptr;
        // Repeated requests give the same pointer, so one owner adds at most one to
        // liveObjects("CScreenCanvasObject").
        if (!m_canvas)
            m_canvas = std::make_unique<FakeScreenCanvasObject>();
        return m_canvas.get();
    }

private:
    // As FakeCanvasOwner is the last base of its users, the canvas is destroyed before their
    // FakeObject part, so its release is counted before the owner's.
    std::unique_ptr<FakeScreenCanvasObject> m_canvas;
};

class FakeScreenRecoderObject : public CScreenRecoderObject, private FakeObject, private FakeCanvasOwner {
public:
    FakeScreenRecoderObject()
        : FakeObject("CScreenRecoderObject")
    {
    }

    void release() override
    {
        // Must come before the delete, because log() reads m_className. Nothing may touch the
        // object after the delete; the release() of the other fakes keeps the same order.
        log("release");
        delete this;
    }
    void start() override { log("start"); }
    void pause() override { log("pause"); }
    void resume() override { log("resume"); }
    // Does not grow while recording, as nothing is recorded. A test scripts
    // "CScreenRecoderObject::size" again to show progress.
    qint64 size() override
    {
        log("size");
        return answer<qint64>("size", {});
    }
    CScreenCanvasObject* canvas(CScreenCanvasCallback* callback) override
    {
        log("canvas");
        return canvasFor(qualified("canvas"), callback);
    }
    // The path is the first argument, so setResultFor() can make one particular file fail. The
    // image type is logged but does not change what is written.
    int stillPicture(const QString& path, int imageType) override
    {
        return writePicture("stillPicture", path, { path, imageType });
    }

private:
    // Private so that outside code cannot put the fake on the stack or delete it by this type;
    // release() is a member and may.
    ~FakeScreenRecoderObject() override = default;
};

// The recording state is not tracked: pause() before start() or a second resume() is accepted, and
// the order shows only in the log.
class FakeAudioRecoderObject : public CAudioRecoderObject, private FakeObject {
public:
    FakeAudioRecoderObject()
        : FakeObject("CAudioRecoderObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    void start() override { log("start"); }
    void pause() override { log("pause"); }
    void resume() override { log("resume"); }
    qint64 size() override
    {
        log("size");
        return answer<qint64>("size", {});
    }

private:
    ~FakeAudioRecoderObject() override = default;
};

class FakeWindowListObject : public CWindowListObject, private FakeObject {
public:
    // Copies the list, so the items stay the same for the life of this object.
    explicit FakeWindowListObject(const QList<WindowItem>& windows)
        : FakeObject("CWindowListObject")
        , m_windows(windows)
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    int count() override
    {
        log("count");
        return m_windows.size();
    }
    WindowItem item(int index) override
    {
        log("item", { index });
        // QList::value() gives a default WindowItem for an index out of range, where at() would
        // not allow it. With three windows, item(3) is such an empty item.
        return m_windows.value(index);
    }

private:
    ~FakeWindowListObject() override = default;

    QList<WindowItem> m_windows;
};

class FakeWindowCompositedImageObject : public CWindowCompositedImageObject, private FakeObject {
public:
    FakeWindowCompositedImageObject()
        : FakeObject("CWindowCompositedImageObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    // Logged as an int, so tests compare it with int(option).
    void redraw(WindowListOption option) override { log("redraw", { int(option) }); }

private:
    ~FakeWindowCompositedImageObject() override = default;
};

class FakeScreenCropBoxObject : public CScreenCropBoxObject, private FakeObject {
public:
    FakeScreenCropBoxObject()
        : FakeObject("CScreenCropBoxObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    // Does not call the crop callback; a test that wants the program to hear of a new rectangle
    // fires callbacks().crop itself.
    void setRect(CRect rect) override { log("setRect", { QVariant::fromValue(rect) }); }

private:
    ~FakeScreenCropBoxObject() override = default;
};

class FakeImageCaptureObject : public CImageCaptureObject, private FakeObject, private FakeCanvasOwner {
public:
    FakeImageCaptureObject()
        : FakeObject("CImageCaptureObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    // The image type comes first here, unlike in stillPicture(), so setResultFor() selects by type
    // and not by path.
    int save(int imageType, const QString& path) override { return writePicture("save", path, { imageType, path }); }
    // Leaves the clipboard alone; only the log tells that a copy was asked for.
    void copy() override { log("copy"); }
    void blur(int strength) override { log("blur", { strength }); }
    void select(CRect rect) override { log("select", { QVariant::fromValue(rect) }); }
    CScreenCanvasObject* canvas(CScreenCanvasCallback* callback) override
    {
        log("canvas");
        return canvasFor(qualified("canvas"), callback);
    }

private:
    ~FakeImageCaptureObject() override = default;
};

class FakePictureObject : public CPictureObject, private FakeObject {
public:
    FakePictureObject()
        : FakeObject("CPictureObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    void showPicture(const QString& path) override { log("showPicture", { path }); }
    // Does not destroy the picture; release() is still needed for that.
    void end(int reserved) override { log("end", { reserved }); }

private:
    ~FakePictureObject() override = default;
};

class FakeCameraObject : public CCameraObject, private FakeObject {
public:
    FakeCameraObject()
        : FakeObject("CCameraObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    // Scripted as a QSize: setResult("CCameraObject::videoSize", QSize(1280, 720)).
    void videoSize(int& width, int& height) override
    {
        log("videoSize");
        // Without a script the fallback is QSize(), whose width and height are both -1, so a
        // caller that needs a real size must have one scripted.
        const QSize size = answer<QSize>("videoSize", {});
        width = size.width();
        height = size.height();
    }
    int capturePhoto(const QString& path) override { return writePicture("capturePhoto", path, { path }); }
    // Creates no file even when the answer is 0, unlike capturePhoto(); a test that needs the
    // recording on disk has to put it there.
    int startRecording(const QString& path) override
    {
        log("startRecording", { path });
        return answer<int>("startRecording", { path });
    }
    int stopRecording() override
    {
        log("stopRecording");
        return answer<int>("stopRecording", {});
    }
    void pause() override { log("pause"); }
    void resume() override { log("resume"); }
    void setAudioDevice(const QString& uniqueId) override { log("setAudioDevice", { uniqueId }); }
    // No clock runs behind this: the value stays the same through pause() and resume() until the
    // test scripts another.
    double duration() override
    {
        log("duration");
        return answer<double>("duration", {});
    }
    qint64 fileSize() override
    {
        log("fileSize");
        return answer<qint64>("fileSize", {});
    }

private:
    ~FakeCameraObject() override = default;
};

class FakeAVPlayerObject : public CAVPlayerObject, private FakeObject {
public:
    FakeAVPlayerObject()
        : FakeObject("CAVPlayerObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    int beginTrimming() override
    {
        log("beginTrimming");
        return answer<int>("beginTrimming", {});
    }
    // The times are not checked against each other or against a length. A refusal is scripted, for
    // one value with setResultFor() or for all with setResult().
    int setTrimBegin(double seconds) override
    {
        log("setTrimBegin", { seconds });
        return answer<int>("setTrimBegin", { seconds });
    }
    int setTrimEnd(double seconds) override
    {
        log("setTrimEnd", { seconds });
        return answer<int>("setTrimEnd", { seconds });
    }
    void pause() override { log("pause"); }
    void resume() override { log("resume"); }
    int exportToFile(const QString& path, int fileType, CAVPlayerExportCallback* callback) override
    {
        // Stored before the answer is looked up, so the export callback is in place even when the
        // scripted code is not 0. Nothing is written to path, and the end of the export is for the
        // test to signal through callbacks().playerExport.
        FakeEngine::instance().updateCallbacks([&](FakeEngine::Callbacks& c) { c.playerExport = callback; });
        log("exportToFile", { path, fileType });
        return answer<int>("exportToFile", { path, fileType });
    }
    double exportProgress() override
    {
        log("exportProgress");
        return answer<double>("exportProgress", {});
    }
    qint64 exportFileSize() override
    {
        log("exportFileSize");
        return answer<qint64>("exportFileSize", {});
    }
    // Neither fires nor clears the export callback, and exportProgress() keeps its scripted
    // answer.
    void cancelExport() override { log("cancelExport"); }
    void setControlsStyle(contralsStyle style) override { log("setControlsStyle", { int(style) }); }

private:
    ~FakeAVPlayerObject() override = default;
};

// Its operations are logged under "CAudioPlayerObject", so scripts for the trimming calls of
// CAVPlayerObject do not apply here.
class FakeAudioPlayerObject : public CAudioPlayerObject, private FakeObject {
public:
    FakeAudioPlayerObject()
        : FakeObject("CAudioPlayerObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    int beginTrimming() override
    {
        log("beginTrimming");
        return answer<int>("beginTrimming", {});
    }
    int setTrimBegin(double seconds) override
    {
        log("setTrimBegin", { seconds });
        return answer<int>("setTrimBegin", { seconds });
    }
    int setTrimEnd(double seconds) override
    {
        log("setTrimEnd", { seconds });
        return answer<int>("setTrimEnd", { seconds });
    }
    void seek(double seconds) override { log("seek", { seconds }); }
    void pause() override { log("pause"); }
    void resume() override { log("resume"); }
    // The volume is kept as a float: 0.3f read back as a double is not exactly 0.3, so compare it
    // as a float.
    void setVolume(int source, float volume) override { log("setVolume", { source, volume }); }

private:
    ~FakeAudioPlayerObject() override = default;
};

class FakeAudioConvertObject : public CAudioConvertObject, private FakeObject {
public:
    FakeAudioConvertObject()
        : FakeObject("CAudioConvertObject")
    {
    }

    void release() override
    {
        log("release");
        delete this;
    }
    // Independent of the callback: scripting 1.0 here does not announce an end, and firing the
    // callback does not change this value.
    double progress() override
    {
        log("progress");
        return answer<double>("progress", {});
    }

private:
    ~FakeAudioConvertObject() override = default;
};
