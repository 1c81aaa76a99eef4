// ui_call.h -- run a piece of user interface on the GUI thread from any thread.
#pragma once

#include <functional>

// True on the thread that owns the application object (or when there is no
// application object at all).
bool IsGuiThread();

// Runs fn on the GUI thread and waits until it has returned. On the GUI thread
// it calls fn directly. A worker must not call it while the GUI thread is
// blocked outside its event loop (joining threads at shut-down), or it waits
// forever. An exception thrown by fn is thrown again in the caller.
void UiCall(const std::function<void()>& fn);

template <typename R>
R UiCallResult(const std::function<R()>& fn)
{
    R result{};
    UiCall([&] { result = fn(); });
    return result;
}
