/*
 * Starts helper programs as child processes for a test. FindProgram resolves a name against PATH.
 * Child::Start forks and execs it with stdin, stdout and stderr on /dev/null and descriptors 3 to
 * 1023 closed, except one. StartXServer keeps the write end of a pipe open for Xvfb's -displayfd,
 * reads the display number written back up to a newline, and sets DISPLAY from it.
 */
#include "support/XSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // The `<=` lets the entry after the last colon be tried too; "/a:/b" tries "/a/name", then
    // "/b/name".
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

bool Child::Start(const std::vector<std::string>& args, int keepFd) {
    // Looked up before the fork: between fork and exec only plain system calls.
    const std::string program = FindProgram(args[0]);
    if (program.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // A test that dies sends SIGTERM to the child, so Xvfb or trayer do not outlive it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int nothing = open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2}) dup2(nothing, fd);
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepFd) close(fd);
        }
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    pid_ = pid;
    return true;
}

void Child::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

bool StartXServer(Child& server) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    const bool started = server.Start({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen",
                                       "0", "1024x768x24", "-nolisten", "tcp"},
                                      pipeFds[1]);
    // Closing the parent's copy lets read hit end of file if Xvfb exits without writing, instead
    // of blocking.
    close(pipeFds[1]);
    std::string display;
    char c = 0;
    while (started && read(pipeFds[0], &c, 1) == 1 && c != '\n') display.push_back(c);
    close(pipeFds[0]);
    if (display.empty()) return false;
    setenv("DISPLAY", (":" + display).c_str(), 1);
    return true;
}

bool Child::Running() {
    if (pid_ <= 0) return false;
    // A result of 0 means still running; anything else clears pid_, so Stop sends no signal.
    if (waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = 0;
    return false;
}
