// A test's helper thread made with CreateThread, so that it takes part in
// virtual time, and joined with a wait of the platform, so that the joining
// thread counts as waiting meanwhile (a std::thread join would count as
// running and hold virtual time still).
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

namespace brtest {

class Thread {
public:
    explicit Thread(std::function<void()> body) : body_(std::move(body))
    {
        handle_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~Thread() { join(); }
    Thread(const Thread &) = delete;
    Thread &operator=(const Thread &) = delete;

    // Waits until the body has returned.
    void join()
    {
        if (!handle_)
            return;
        WaitForSingleObject(handle_, INFINITE);
        CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    static DWORD WINAPI Run(LPVOID p)
    {
        static_cast<Thread *>(p)->body_();
        return 0;
    }
    std::function<void()> body_;
    HANDLE handle_ = nullptr;
};

} // namespace brtest
