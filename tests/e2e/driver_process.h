// Starts a front-end binary in --headless mode and talks JSON lines with it.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

class DriverProcess {
public:
    DriverProcess(const std::string& binary, std::vector<std::string> args) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&fa, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&fa, toChild[1]);
        posix_spawn_file_actions_addclose(&fa, fromChild[0]);
        args.insert(args.begin(), "--headless");
        args.insert(args.begin(), binary);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), &fa, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + binary);
        posix_spawn_file_actions_destroy(&fa);
        close(toChild[0]);
        close(fromChild[1]);
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
    }
    ~DriverProcess() {
        if (in_) fclose(in_);
        if (out_) fclose(out_);
        if (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
    }

    // Sends one raw line and returns the parsed reply.
    nlohmann::json SendLine(const std::string& line) {
        fputs(line.c_str(), in_);
        fputc('\n', in_);
        fflush(in_);
        std::string reply;
        int c;
        while ((c = fgetc(out_)) != EOF && c != '\n') reply.push_back(char(c));
        if (reply.empty()) throw std::runtime_error("no reply to: " + line);
        return nlohmann::json::parse(reply);
    }
    nlohmann::json Send(const nlohmann::json& cmd) { return SendLine(cmd.dump()); }

    // Closes stdin and waits; returns the exit code.
    int Finish() {
        fclose(in_);
        in_ = nullptr;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

inline std::string TempDir(const std::string& tag) {
    auto dir = std::filesystem::temp_directory_path() / ("rankfall-" + tag + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// Where a node is now: a lesson may have lifted it into its overlay.
inline std::string PathOf(DriverProcess& d, const std::string& name) {
    return d.Send({{"cmd", "find"}, {"name", name}})["path"].get<std::string>();
}

// A fresh data folder asks for consent when loading ends, and the question covers the home
// screen until it is answered: agree, as a player would. True when Agree took the tap.
inline bool AgreeToConsent(DriverProcess& d) {
    static const std::string kAgree = "Canvas/KelpUnifiedControl/GDPRPopup/Fit/Panel/AgreeBtn";
    const nlohmann::json r = d.Send({{"cmd", "tap"}, {"node", kAgree}});
    d.Send({{"cmd", "advance"}, {"seconds", 0.4}});
    return r.value("clicked", nlohmann::json()) == kAgree;
}

// A simple player for the table through the driver: does what a lesson on screen asks (taps
// the control it lifted), else taps the first playable card (one rank from the waste, King
// and Ace joining), else the bank, then lets the flight end.
inline void PlayOneMove(DriverProcess& d) {
    auto neighbours = [](int a, int b) { return std::abs(a - b) == 1 || std::abs(a - b) == 12; };
    const nlohmann::json g = d.Send({{"cmd", "state"}})["game"];
    if (g.contains("tutorial") && !g["tutorial"]["lifted"].empty()) {
        d.Send({{"cmd", "tap"}, {"node", g["tutorial"]["lifted"][0]["button"].get<std::string>()}});
        d.Send({{"cmd", "advance"}, {"seconds", 0.5}});
        return;
    }
    const nlohmann::json& t = g["table"];
    std::string target;
    for (const auto& c : t["cards"])
        if (!c["removed"].get<bool>() && c["clickable"].get<bool>() &&
            neighbours(c["rank"].get<int>(), t["wasteRank"].get<int>())) {
            target = c["path"].get<std::string>() + "/Face";
            break;
        }
    d.Send({{"cmd", "tap"}, {"node", target.empty() ? PathOf(d, "DrawBtn") : target}});
    d.Send({{"cmd", "advance"}, {"seconds", target.empty() ? 0.4 : 1.1}});
}
