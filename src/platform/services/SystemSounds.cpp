#include "platform/services/SystemSounds.h"

#include <canberra.h>

#include <filesystem>
#include <fstream>

#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/graphics/Image.h"

namespace services {

namespace {

// A RIFF file of the WAVE form: what the output can play.
bool holdsWave(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head)) return false;
    return std::string(head, 4) == "RIFF" && std::string(head + 8, 4) == "WAVE";
}

}  // namespace

SystemSounds& SystemSounds::shared() {
    static SystemSounds* sounds = new SystemSounds();  // lives for the process
    return *sounds;
}

std::string SystemSounds::pathForResource(const std::string& name, const std::string& extension) {
    std::string folder = graphics::Image::resourceDirectory();
    if (folder.empty() || name.empty()) return {};
    std::string file = extension.empty() ? name : name + "." + extension;
    for (const auto& candidate : {folder + "/sounds/" + file, folder + "/" + file}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

SystemSoundID SystemSounds::createSystemSound(const std::string& path) {
    foundation::assertMainThread("SystemSounds::createSystemSound");
    if (path.empty() || !holdsWave(path)) {
        std::string shown = path.empty() ? std::string("(no file)") : path;
        if (loggedFiles_.insert(shown).second)
            foundation::Log::writef("SystemSounds: no sound can be made from %s", shown.c_str());
        return 0;
    }
    SystemSoundID id = nextId_++;
    sounds_[id] = path;
    return id;
}

void SystemSounds::disposeSystemSound(SystemSoundID id) {
    sounds_.erase(id);
}

bool SystemSounds::openOutput() {
    if (context_) return true;
    ca_context* context = nullptr;
    int error = ca_context_create(&context);
    if (error == CA_SUCCESS)
        error = ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "qrln", nullptr);
    if (error == CA_SUCCESS) error = ca_context_open(context);
    if (error != CA_SUCCESS) {
        if (context) ca_context_destroy(context);
        outputFailed_ = true;
        foundation::Log::writef("SystemSounds: no audio output (%s); sounds are not played",
                                ca_strerror(error));
        return false;
    }
    context_ = context;
    return true;
}

void SystemSounds::playSystemSound(SystemSoundID id) {
    foundation::assertMainThread("SystemSounds::playSystemSound");
    auto it = sounds_.find(id);
    if (it == sounds_.end()) return;
    std::string path = it->second;
    if (recorder_) recorder_(path);
    if (!outputEnabled_ || outputFailed_ || !openOutput()) return;
    int error = ca_context_play(context_, 0, CA_PROP_MEDIA_FILENAME, path.c_str(), nullptr);
    if (error == CA_SUCCESS) return;
    // The file was checked when the sound was made: the output is what
    // fails, and it is not tried again.
    outputFailed_ = true;
    foundation::Log::writef("SystemSounds: %s not played (%s); sounds are not played from now on",
                            path.c_str(), ca_strerror(error));
}

void SystemSounds::resetDiagnostics() {
    loggedFiles_.clear();
    outputFailed_ = false;
}

}  // namespace services
