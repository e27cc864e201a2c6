#pragma once
// A tone played into the private PulseAudio with pacat, for tests that listen to a sink's monitor.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tidewell::testing {

// Seconds of a 440 Hz tone at amplitude 0.5, 24 kHz mono float32, in a file removed afterwards.
class ToneFile {
public:
    explicit ToneFile(int seconds) {
        const int fd = mkstemp(path_);
        if (fd < 0) return;
        close(fd);
        std::ofstream out(path_, std::ios::binary);
        for (int i = 0; i < 24'000 * seconds; ++i) {
            const float sample = 0.5f * float(std::sin(2 * M_PI * 440 * i / 24'000.0));
            out.write(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
    }
    // Stops the tone too: a player left running would sound into the next test's sink.
    ~ToneFile() {
        if (player_ > 0) {
            kill(player_, SIGTERM);
            waitpid(player_, nullptr, 0);
        }
        unlink(path_);
    }
    // Plays it in the background into `sink` (the default when empty).
    bool play(const std::string& sink = {}) {
        const std::string device = "--device=" + sink;
        player_ = fork();
        if (player_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            std::vector<const char*> args{"pacat", "--playback", "--raw", "--format=float32le", "--rate=24000",
                                          "--channels=1"};
            if (!sink.empty()) args.push_back(device.c_str());
            args.push_back(path_);
            args.push_back(nullptr);
            execvp("pacat", const_cast<char* const*>(args.data()));
            _exit(127);
        }
        return player_ > 0;
    }

private:
    char path_[32] = "/tmp/tidewell-tone-XXXXXX";
    pid_t player_ = -1;
};

}  // namespace tidewell::testing
