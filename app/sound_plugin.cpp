// The sound module's entry: the object Qt's plugin loader gives the program's ModuleSound.
#include <QtPlugin>

#include "app/sound_module.h"

namespace numora {

class SoundPlugin : public QObject, public SoundModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NUMORA_SOUND_MODULE_IID)
    Q_INTERFACES(numora::SoundModule)

  public:
    std::unique_ptr<Sound> newSound() override { return std::make_unique<PulseSound>(); }
};

}  // namespace numora

#include "sound_plugin.moc"
