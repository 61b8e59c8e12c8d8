#pragma once

// Runs fake_services.py for the life of one object, for tests that need the four services on
// 127.0.0.1. Link the CMake target skyclock_fake_services to get this header and the paths of the
// script and of Python. The services run under the host's Python, which a Windows build cannot
// start: there the object reports that it did not start, and says why.
//
//     velmora::sky::FakeServices services;
//     ASSERT_TRUE(services.started()) << services.error();
//     ServiceHosts hosts = load_service_hosts(services.services_json());
//     services.set_routes(R"({"/api/v1/lookup": {"status": 500, "text": "<html>"}})");
//     ... services.requests() lists what arrived ...

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;
#endif

namespace velmora::sky {

class FakeServices
{
public:
    // Starts the script and waits (at most `start_ms`) for its start-up line.
    explicit FakeServices(int start_ms = 30000)
    {
#ifdef _WIN32
        (void)start_ms;
        _error = "the fake services run under the build host's Python, not on Windows";
#else
        int out[2];
        if (pipe(out) != 0) {
            _error = "pipe failed";
            return;
        }
        const std::string parent = std::to_string(getpid());
        std::vector<std::string> args = { FAKE_SERVICES_PYTHON, FAKE_SERVICES_SCRIPT,
                                          "--parent-pid",       parent,
                                          "--lifetime",         "600" };
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        const int spawned = posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (spawned != 0) {
            _pid = -1;
            close(out[0]);
            _error = "could not start " + args[0];
            return;
        }
        const std::string line = read_line(out[0], start_ms);
        close(out[0]);
        _info = nlohmann::json::parse(line, nullptr, false);
        if (!_info.is_object() || !_info.contains("https_port")) {
            _error = "fake_services.py did not start: '" + line + "'";
            return;
        }
#endif
    }

    ~FakeServices()
    {
#ifndef _WIN32
        if (_pid > 0) {
            kill(_pid, SIGTERM);
            int status = 0;
            while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) { }
        }
#endif
    }

    FakeServices(const FakeServices &) = delete;
    FakeServices &operator=(const FakeServices &) = delete;

    bool started() const
    {
        return _error.empty();
    }
    const std::string &error() const
    {
        return _error;
    }

    int http_port() const
    {
        return _info.value("http_port", 0);
    }
    int https_port() const
    {
        return _info.value("https_port", 0);
    }
    int wrong_name_port() const
    {
        return _info.value("wrong_name_port", 0);
    }
    int expired_port() const
    {
        return _info.value("expired_port", 0);
    }
    int self_signed_port() const
    {
        return _info.value("self_signed_port", 0);
    }
    std::string ca() const
    {
        return _info.value("ca", "");
    }
    std::string other_ca() const
    {
        return _info.value("other_ca", "");
    }
    std::string services_json() const
    {
        return _info.value("services_json", "");
    }
    std::string http_base() const
    {
        return "http://127.0.0.1:" + std::to_string(http_port());
    }
    std::string https_base() const
    {
        return "https://127.0.0.1:" + std::to_string(https_port());
    }

    // Replaces the replies file (whole, by renaming); the server reads it on every request.
    void set_routes(const std::string &routes_json) const
    {
        const std::string path = _info.value("routes", "");
        const std::string part = path + ".part";
        {
            std::ofstream f(part, std::ios::binary | std::ios::trunc);
            f << routes_json;
        }
        std::rename(part.c_str(), path.c_str());
    }

    // The requests that arrived so far, as "<kind> <METHOD> <path?query>" (kind: the port's name
    // in fake_services.py: http, https, wrong_name, expired, self_signed).
    std::vector<std::string> requests() const
    {
        std::ifstream f(_info.value("requests", ""));
        std::vector<std::string> lines;
        for (std::string line; std::getline(f, line);)
            lines.push_back(line);
        return lines;
    }

private:
#ifndef _WIN32
    static std::string read_line(int fd, int timeout_ms)
    {
        std::string line;
        const auto deadline
                = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (line.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p { fd, POLLIN, 0 };
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char buf[512];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, static_cast<size_t>(n));
        }
        return line.substr(0, line.find('\n'));
    }

    pid_t _pid = -1;
#endif
    nlohmann::json _info;
    std::string _error;
};

} // namespace velmora::sky
