// ui_call.cpp -- the blocking hand-off from a worker to the GUI thread.
#include "uikit/ui_call.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

bool IsGuiThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void UiCall(const std::function<void()>& fn)
{
    if (IsGuiThread()) {
        fn();
        return;
    }
    // The ordering goes through a std::mutex and condition variable so that
    // thread checkers, which cannot see inside Qt, see it too.
    struct hand_off {
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        std::exception_ptr error;
    };
    auto state = std::make_shared<hand_off>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state, &fn] {
            try {
                fn();
            } catch (...) {
                state->error = std::current_exception();
            }
            std::lock_guard<std::mutex> guard(state->lock);
            state->done = true;
            state->finished.notify_one();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> guard(state->lock);
    state->finished.wait(guard, [&] { return state->done; });
    if (state->error)
        std::rethrow_exception(state->error);
}
