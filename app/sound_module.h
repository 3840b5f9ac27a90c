#pragma once

#include <QObject>
#include <QString>
#include <memory>

#include "platform/sound.h"

namespace numora {

// What the program asks of the sound module: PulseAudio's client library and the eleven
// libraries behind it (libsndfile and its codecs among them) are loaded with the first
// sound, not at start.
class SoundModule {
  public:
    virtual ~SoundModule() = default;
    virtual std::unique_ptr<Sound> newSound() = 0;
};

// The module's file, beside the program file.
inline const QString kSoundModuleFile = QStringLiteral("libnumora_sound.so");

// The program's sound: the module's, loaded from folder at the first call. A missing module
// is an AppError from that call, as an unplayable sound file is.
class ModuleSound : public Sound {
  public:
    explicit ModuleSound(QString folder) : m_folder(std::move(folder)) {}
    void open(const QString& path) override { sound().open(path); }
    void play() override { sound().play(); }
    void beep() override { sound().beep(); }

  private:
    Sound& sound();

    QString m_folder;
    std::unique_ptr<Sound> m_sound;
};

}  // namespace numora

#define NUMORA_SOUND_MODULE_IID "example.numora.SoundModule/1"
Q_DECLARE_INTERFACE(numora::SoundModule, NUMORA_SOUND_MODULE_IID)
