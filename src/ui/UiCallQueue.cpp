/*
 * Carries calls from other threads onto the UI thread. A caller off the UI thread puts a Pending
 * record held on its own stack into the deque, posts a serve event to a Dispatcher that lives on
 * the UI thread, and sleeps on the condition variable until the record is marked finished. The UI
 * thread drains the whole deque in Serve, either from that event or from Wait's polling loop. One
 * mutex guards the deque, the finished flags and the creation of the dispatcher.
 */
#include "ui/UiCallQueue.h"

#include "ui/EventHandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <chrono>
#include <thread>

namespace {

// Registered once during static initialisation; the Dispatcher treats every custom event it gets
// as this one.
const QEvent::Type kServeEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// Lives on the UI thread; each posted event makes it run the queued calls.
// The serve event is the only custom event it gets.
class Dispatcher : public QObject {
public:
    explicit Dispatcher(UiCallQueue& queue) : queue_(queue) {}

protected:
    void customEvent(QEvent* e) override
    {
        AcquireHandedOver(e);
        queue_.Serve();
    }

private:
    UiCallQueue& queue_;
};

constexpr auto kPollStep = std::chrono::milliseconds(5);

} // namespace

UiCallQueue::UiCallQueue() = default;

UiCallQueue::~UiCallQueue() = default;

bool UiCallQueue::IsUiThread() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object, every thread counts as the UI thread, so calls then run
    // directly.
    return app == nullptr || QThread::currentThread() == app->thread();
}

void UiCallQueue::EnsureDispatcher()
{
    // Called with mutex_ held.
    if (dispatcher_)
        return;
    dispatcher_ = std::make_unique<Dispatcher>(*this);
    // This is reached only off the UI thread, and IsUiThread reports that only when an application
    // object exists, so instance() is not null here.
    dispatcher_->moveToThread(QCoreApplication::instance()->thread());
}

void UiCallQueue::Run(const std::function<void()>& call)
{
    if (IsUiThread()) {
        call();
        return;
    }
    Pending pending;
    pending.call = &call;
    std::unique_lock lock(mutex_);
    EnsureDispatcher();
    queue_.push_back(&pending);
    // Each call posts one event, but Serve drains every queued record, so later events may find
    // the deque empty and do nothing.
    auto* serve = new QEvent(kServeEvent);
    ReleaseForHandOver(serve);
    QCoreApplication::postEvent(dispatcher_.get(), serve);
    // This wakes a UI thread sleeping in Wait, whose predicate looks for a non-empty deque.
    changed_.notify_all();
    // pending lives in this stack frame. Waiting for finished, which Serve sets under the mutex
    // after the call, keeps the record alive for as long as Serve touches it.
    changed_.wait(lock, [&] { return pending.finished; });
}

void UiCallQueue::Serve()
{
    std::unique_lock lock(mutex_);
    while (!queue_.empty()) {
        Pending* pending = queue_.front();
        queue_.pop_front();
        // The mutex is released while the call runs, so other threads can queue calls meanwhile.
        lock.unlock();
        (*pending->call)();
        lock.lock();
        pending->finished = true;
        changed_.notify_all();
    }
}

bool UiCallQueue::Wait(const std::function<bool()>& done, int timeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(timeoutMs);
    const bool onUi = IsUiThread();
    for (;;) {
        if (onUi)
            Serve();
        if (done())
            return true;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // With timeoutMs 0, one Serve and one done() check run before false is returned.
        if (timeoutMs >= 0 && elapsed >= limit)
            return false;
        if (onUi) {
            std::unique_lock lock(mutex_);
            // This sleeps at most 5 ms and wakes early as soon as a call is queued.
            changed_.wait_for(lock, kPollStep, [&] { return !queue_.empty(); });
        } else {
            std::this_thread::sleep_for(kPollStep);
        }
    }
}
