#pragma once
// Short event sounds, in the manner of the platform's system sounds: a sound
// is made once from a file (an id) and played by its id, without waiting
// and without any control over the playing. Played through libcanberra.
//
// Nothing here stops the caller: a file that is missing or holds no WAVE
// sound gives no id; with no audio output the sound is not played. Each of
// these is logged once (per file, and once for the output), after which
// the output is not tried again in this process.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

struct ca_context;

namespace services {

using SystemSoundID = std::uint32_t;

class SystemSounds {
public:
    static SystemSounds& shared();
    SystemSounds(const SystemSounds&) = delete;
    SystemSounds& operator=(const SystemSounds&) = delete;

    // The application's sound resource of that name and extension
    // ("pop", "wav"): sounds/<name>.<ext> in the resources folder, else
    // <name>.<ext> there; empty when neither exists.
    static std::string pathForResource(const std::string& name, const std::string& extension);

    // An id for the sound in the file, or 0 when no sound can be made of it.
    SystemSoundID createSystemSound(const std::string& path);
    void disposeSystemSound(SystemSoundID id);
    // Starts the sound and returns at once; an unknown id does nothing.
    void playSystemSound(SystemSoundID id);

    // Tests: each sound started (its file), whether or not an output plays
    // it; and the output itself off, so that nothing is heard or tried.
    void setPlayRecorder(std::function<void(const std::string& path)> recorder) {
        recorder_ = std::move(recorder);
    }
    void setOutputEnabled(bool enabled) { outputEnabled_ = enabled; }
    // Forgets what was logged and whether the output failed (tests).
    void resetDiagnostics();

private:
    SystemSounds() = default;
    bool openOutput();

    std::map<SystemSoundID, std::string> sounds_;
    SystemSoundID nextId_ = 1;
    std::function<void(const std::string&)> recorder_;
    bool outputEnabled_ = true;
    bool outputFailed_ = false;
    ca_context* context_ = nullptr;
    std::set<std::string> loggedFiles_;
};

}  // namespace services
