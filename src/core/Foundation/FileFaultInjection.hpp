#pragma once

namespace korvane {

// Makes one kind of system call of a file save or read fail with a chosen error for as long as it
// lives, so tests can show what a full disk or a folder that refuses to be flushed does to a save,
// and that an operation reads no file at all.
// Nothing in the application makes one: without it every call goes to the system.
class FileFaultInjection {
public:
    enum class Call { write, flushFile, flushFolder, read };

    FileFaultInjection(Call call, int error);
    FileFaultInjection(const FileFaultInjection&) = delete;
    FileFaultInjection& operator=(const FileFaultInjection&) = delete;
    ~FileFaultInjection();

    // The error to fail `call` with, 0 when it goes to the system.
    static int errorFor(Call call);

private:
    Call call_;
    int previous_;
};

} // namespace korvane
