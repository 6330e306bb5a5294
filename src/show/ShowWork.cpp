/*
 * Supplies the two ways the painter's slow work is done, behind one interface: on the calling
 * thread, or on pool threads. Either way a load returns the size at once and the picture as a
 * shared future, so the painter handles both alike. In the background, decodes and composing jobs
 * run on separate pools.
 */
#include "show/ShowPainter.h"

#include <QThreadPool>
#include <future>
#include <optional>

namespace show {

namespace {

template <typename T> std::shared_future<T> readyFuture(T value)
{
    std::promise<T> promise;
    promise.set_value(std::move(value));
    return promise.get_future().share();
}

ShowPainter::Work::Load loadAtOnce(const std::string& file)
{
    // The size is read before the picture is moved into the future.
    pictures::Picture picture = pictures::loadPicture(QString::fromStdString(file));
    const QSize size = picture.sizeTwips();
    return { size, readyFuture(std::move(picture)) };
}

class AtOnce : public ShowPainter::Work {
public:
    Load load(const std::string& file) override { return loadAtOnce(file); }
    void run(std::function<void()> job) override { job(); }
};

class InBackground : public ShowPainter::Work {
public:
    InBackground()
    {
        // One box at a time: the show needs one new box per pass.
        m_composing.setMaxThreadCount(1);
    }
    // Waits for queued and running jobs, since they may use objects of the painter that owns this
    // work.
    ~InBackground() override { m_composing.waitForDone(); }
    InBackground(const InBackground&) = delete;
    InBackground& operator=(const InBackground&) = delete;

    Load load(const std::string& file) override
    {
        const QString name = QString::fromStdString(file);
        const std::optional<QSize> size = pictures::pictureSizeAhead(name);
        // Without a size from the headers, only a full decode can give it, so the caller waits
        // here.
        if (!size)
            return loadAtOnce(file);
        // Shared because the job must be copyable and a promise is not; the job owns all it needs
        // and may outlive this object.
        auto promise = std::make_shared<std::promise<pictures::Picture>>();
        Load load { *size, promise->get_future().share() };
        QThreadPool::globalInstance()->start(
            [name, promise] { promise->set_value(pictures::loadPicture(name)); });
        return load;
    }
    void run(std::function<void()> job) override { m_composing.start(std::move(job)); }

private:
    QThreadPool m_composing;
};

} // namespace

std::unique_ptr<ShowPainter::Work> ShowPainter::workAtOnce()
{
    return std::make_unique<AtOnce>();
}

std::unique_ptr<ShowPainter::Work> ShowPainter::workInBackground()
{
    return std::make_unique<InBackground>();
}

} // namespace show
