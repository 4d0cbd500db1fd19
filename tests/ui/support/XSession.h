#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Programs of a test's own X session, started without Qt (the X server has to run
// before the application object exists).

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

// A child program whose output goes nowhere, so that it holds no pipe of the
// caller's open. It is ended with the test, even when the test dies.
class Child {
  public:
    // keepFd: one descriptor the child keeps open (all others are closed).
    bool Start(const std::vector<std::string>& args, int keepFd = -1);
    void Stop();
    // False once the program has ended.
    bool Running();
    ~Child() { Stop(); }

  private:
    pid_t pid_ = 0;
};

// Starts Xvfb on a free display in the given child and points DISPLAY at it.
bool StartXServer(Child& server);
