#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

// Makes the disk refuse writes beyond a size for as long as it lives, so a test can see a
// write fail half-way (also when the tests run as root, whom file modes do not stop).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit previous_{};
};

// Keeps the process from opening any new file for as long as it lives, while the files open
// already (a database's) stay in use: the limit of open files is lowered to the number the
// next one would take. `set` is false where the limit could not be lowered.
class NoNewOpenFiles {
public:
    NoNewOpenFiles()
    {
        getrlimit(RLIMIT_NOFILE, &previous_);
        const int next = ::open("/", O_PATH | O_CLOEXEC);
        if (next < 0)
            return;
        ::close(next);
        rlimit limit = previous_;
        limit.rlim_cur = rlim_t(next);
        set = setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    ~NoNewOpenFiles()
    {
        if (set)
            setrlimit(RLIMIT_NOFILE, &previous_);
    }
    NoNewOpenFiles(const NoNewOpenFiles &) = delete;
    NoNewOpenFiles &operator=(const NoNewOpenFiles &) = delete;

    bool set = false;

private:
    rlimit previous_{};
};
