// A session bus of the test's own (dbus-daemon on a private socket), and a
// stand-in accessibility bus launcher on it whose ScreenReaderEnabled is
// what the test says, announced with PropertiesChanged as the real
// launcher does when a screen reader is turned on or off.
//
// Linux only: the desktop's screen-reader flag lives on D-Bus there.
#pragma once

#if !defined(_WIN32)

#include <gtest/gtest.h>
#include <signal.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "platform/platform_process.h"
#include "support/ssip_stand_in.h"

namespace qv_test {

class PrivateSessionBus {
  public:
    PrivateSessionBus() {
        socket_ = dir_.path() + "/bus";
        std::string config = dir_.path() + "/bus.conf";
        pid_file_ = dir_.path() + "/bus.pid";
        // The system's session bus rules, on our own socket, with a pid file
        // to stop it by.
        std::ofstream(config) << "<busconfig><include>/usr/share/dbus-1/session.conf</include>"
                              << "<pidfile>" << pid_file_ << "</pidfile></busconfig>";
        plat_process_result_t result = {-1, "dbus-daemon is not installed", 0, ""};
        for (const char *program : {"/usr/bin/dbus-daemon", "/bin/dbus-daemon"}) {
            if (access(program, X_OK) == 0) {
                result = PLAT_RunProcess(program, {"--config-file=" + config,
                                                   "--address=unix:path=" + socket_, "--fork"});
                break;
            }
        }
        std::ifstream pid_in(pid_file_);
        pid_in >> pid_;
        ok_ = result.exit_code == 0 && pid_ > 0;
        error_ = result.error;
    }
    ~PrivateSessionBus() {
        StopService();
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
        }
    }
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool ok() const { return ok_; }
    const std::string &error() const { return error_; }
    std::string Address() const { return "unix:path=" + socket_; }

    // Owns org.a11y.Bus and answers the property with enabled.
    bool StartService(bool enabled) {
        enabled_ = enabled;
        int r = sd_bus_new(&service_);
        if (r >= 0) {
            r = sd_bus_set_address(service_, Address().c_str());
        }
        if (r >= 0) {
            r = sd_bus_set_bus_client(service_, 1);
        }
        if (r >= 0) {
            r = sd_bus_start(service_);
        }
        if (r >= 0) {
            r = sd_bus_request_name(service_, "org.a11y.Bus", 0);
        }
        if (r >= 0) {
            r = sd_bus_add_object(service_, nullptr, "/org/a11y/bus", Answer, this);
        }
        if (r < 0) {
            ADD_FAILURE() << "the stand-in launcher: " << std::strerror(-r);
            return false;
        }
        stop_ = false;
        thread_ = std::thread([this] { Serve(); });
        return true;
    }
    // Turns the screen reader on or off, as the desktop's settings do.
    void SetEnabled(bool enabled) {
        enabled_ = enabled;
        announce_ = true;
    }
    void StopService() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        service_ = sd_bus_flush_close_unref(service_);
    }

  private:
    static int Answer(sd_bus_message *message, void *data, sd_bus_error *) {
        auto *bus = static_cast<PrivateSessionBus *>(data);
        const char *interface_name = nullptr;
        const char *property = nullptr;
        if (!sd_bus_message_is_method_call(message, "org.freedesktop.DBus.Properties", "Get") ||
            sd_bus_message_read(message, "ss", &interface_name, &property) < 0 ||
            std::string(interface_name) != "org.a11y.Status" ||
            std::string(property) != "ScreenReaderEnabled") {
            return 0; // not ours: the bus answers that it is unknown
        }
        return sd_bus_reply_method_return(message, "v", "b", bus->enabled_ ? 1 : 0);
    }
    void Serve() {
        while (!stop_) {
            if (announce_.exchange(false)) {
                sd_bus_emit_signal(service_, "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                   "PropertiesChanged", "sa{sv}as", "org.a11y.Status", 1,
                                   "ScreenReaderEnabled", "b", enabled_ ? 1 : 0, 0);
            }
            if (sd_bus_process(service_, nullptr) > 0) {
                continue;
            }
            sd_bus_wait(service_, 20 * 1000);
        }
    }

    SocketDir dir_;
    std::string socket_;
    std::string pid_file_;
    int pid_ = 0;
    bool ok_ = false;
    std::string error_;
    sd_bus *service_ = nullptr;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> announce_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace qv_test

#endif
