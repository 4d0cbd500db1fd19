/*
 * Starts the program for a test in its entry order: the ini text is written before ReadSettings
 * reads it, then state, sockets, settings, network and the window follow. The destructor undoes
 * these steps in reverse.
 */
#include "support/ProgramFixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>

#include "app/ProgramState.h"
#include "config/Settings.h"
#include "net/Endpoint.h"
#include "platform/Sockets.h"
#include "ui/MainForm.h"

// Binding to port 0 lets the kernel pick a free port, which getsockname then reads back. The
// socket is closed at once, so the port is only known to be free at this moment.
unsigned short FreeUdpPort() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

ProgramFixture::ProgramFixture(const std::string& iniText, bool createWindow) {
    SetBoxPresenter(&boxes);
    port = FreeUdpPort();
    // The test's free port joins the [Settings] section of the text; a Port key
    // in the text wins.
    std::string text = iniText;
    // The search covers the whole text, so a Port= line in any section stops the free port from
    // being added.
    if (text.find("Port=") == std::string::npos) {
        const std::string portLine = "Port=" + std::to_string(port) + "\n";
        const size_t section = text.find("[Settings]\n");
        if (section == std::string::npos) {
            text += "\n[Settings]\n" + portLine;
        } else {
            // The offset 11 is the length of "[Settings]\n", so the port line goes right after the
            // header.
            text.insert(section + 11, portLine);
        }
    }
    QFile ini(QString::fromStdString(IniPath()));
    if (ini.open(QIODevice::WriteOnly)) {
        ini.write(text.data(), static_cast<qint64>(text.size()));
        ini.close();
    }
    InitState();
    WSAStartup(0x0101);
    State.ExeDir = Dir();
    ReadSettings();
    // The port is read back from the settings, so it matches a Port key that came from the ini
    // text.
    port = State.Port;
    networkUp_ = InitNetwork() != 0;
    if (createWindow && networkUp_) CreateWindow();
}

ProgramFixture::~ProgramFixture() {
    DestroyWindow();
    if (State.Socket != 0) closesocket(State.Socket);
    State.Socket = 0;
    WSACleanup();
    FreeState();
    // The presenter is cleared last, so a box raised while state is freed still goes to the
    // recorder.
    SetBoxPresenter(nullptr);
}

std::string ProgramFixture::Dir() const {
    return dir_.path().toStdString() + "/";
}

TMainForm& ProgramFixture::CreateWindow() {
    if (!form_) {
        form_ = std::make_unique<TMainForm>();
        form_->VostelFormCreate();
    }
    return *form_;
}

void ProgramFixture::DestroyWindow() {
    form_.reset();
}
