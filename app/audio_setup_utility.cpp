/*
 * Looks up two set-up programs on the PATH in turn and spawns the first one that exists and
 * starts, with its output discarded and without waiting for it.
 */
#include "app/audio_setup_utility.h"

#include <glib.h>

#include <initializer_list>

bool launchAudioSetupUtility() {
    for (const char* program : {"pavucontrol", "qjackctl"}) {
        gchar* path = g_find_program_in_path(program);
        if (path == nullptr) continue;
        gchar* argv[] = {path, nullptr};
        const gboolean started =
            g_spawn_async(nullptr, argv, nullptr,
                          static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr,
                          nullptr, nullptr, nullptr);
        g_free(path);
        if (started) return true;
    }
    return false;
}
