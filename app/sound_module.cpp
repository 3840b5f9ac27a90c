#include "app/sound_module.h"

#include "app/module_loader.h"

namespace numora {

// The module is loaded once, at the first call; later calls reuse that sound.
Sound& ModuleSound::sound() {
    if (!m_sound) m_sound = loadModule<SoundModule>(m_folder, kSoundModuleFile).newSound();
    return *m_sound;
}

}  // namespace numora
