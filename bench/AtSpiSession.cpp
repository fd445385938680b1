// AtSpiSession.cpp: dbus-daemon, at-spi-bus-launcher and gdbus as child processes.
#include "AtSpiSession.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "WaitFor.h"
#include "XTestClient.h"

namespace {

using namespace std::chrono_literals;

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-atspi-XXXXXX").string();
    // mkdtemp writes the unique name over the six X's in the string's own buffer, so the pattern
    // returned below is the name of the folder just created.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool busOnRoot(twtest::XTestClient& x) {
    const Atom property = XInternAtom(x.display(), "AT_SPI_BUS", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 asks for no contents: the type alone tells whether the property is there,
    // since the server reports None for one that is not set.
    XGetWindowProperty(x.display(), x.root(), property, 0, 0, False, AnyPropertyType, &type,
                       &format, &items, &after, &data);
    if (data)
        XFree(data);
    return type != None;
}

} // namespace

AtSpiSession::AtSpiSession(const std::string& display) : dir_(makeTempDir()) {
    env_ = {{"DISPLAY", display}, {"XDG_RUNTIME_DIR", dir_}, {"HOME", dir_}};
    twtest::ChildOptions quiet;
    quiet.captureStderr = false;
    bus_ = std::make_unique<twtest::ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                 "--print-address=1"},
        env_, quiet);
    // Waiting for output beyond 0 bytes takes the first thing printed as the address, which
    // --print-address=1 sends to stdout.
    if (!bus_->waitForStdoutBeyond(0, 10s))
        throw std::runtime_error("dbus-daemon reported no address");
    std::string address = bus_->stdoutText();
    // Cuts the newline that ends the printed line; it would otherwise become part of the address
    // in the environment.
    address.erase(address.find_last_not_of('\n') + 1);
    env_["DBUS_SESSION_BUS_ADDRESS"] = address;
    quiet.captureStdout = false;
    // Started only now because it finds the session bus through DBUS_SESSION_BUS_ADDRESS, which
    // env_ has held only since the daemon reported it.
    launcher_ = std::make_unique<twtest::ChildProcess>(
        std::vector<std::string>{"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"}, env_,
        quiet);
    twtest::XTestClient x(display);
    if (!twtest::waitFor([&] { return busOnRoot(x); }, 10s, 10ms))
        throw std::runtime_error("at-spi-bus-launcher put no bus on the display");
}

AtSpiSession::~AtSpiSession() {
    // The launcher goes before the bus it is connected to, and the folder last, as it is the home
    // and runtime directory of both. The error_code overload keeps a failed removal from throwing
    // out of the destructor.
    launcher_.reset();
    bus_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void AtSpiSession::setEnabled(bool enabled) {
    twtest::ChildOptions quiet;
    quiet.captureStdout = false;
    quiet.captureStderr = false;
    // The call reaches this session's bus through env_. Properties.Set takes a variant, hence the
    // angle brackets around the value.
    twtest::ChildProcess set({"gdbus", "call", "--session", "--dest", "org.a11y.Bus",
                              "--object-path", "/org/a11y/bus", "--method",
                              "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled",
                              enabled ? "<true>" : "<false>"},
                             env_, quiet);
    if (!set.waitExit(10s) || set.exitStatus() != 0)
        throw std::runtime_error("gdbus could not set IsEnabled");
}
