#pragma once

#include <QHash>
#include <QString>
#include <memory>

class QSoundEffect;

namespace numora {

// The sound seam. open() decides at once whether the file can be played and throws
// AppError when it cannot (missing, unreadable, not a wave file); it stops the sound that
// was opened before. play() starts and returns at once; a failure to play (no audio
// device) is ignored. beep() is the short system beep for a refused key.
class Sound {
  public:
    virtual ~Sound() = default;
    virtual void open(const QString& path) = 0;
    virtual void play() = 0;
    virtual void beep() = 0;
};

// The error text for a sound file that cannot be opened.
QString soundOpenError(const QString& path, const QString& reason);

// Checks that the file exists, can be read and starts with a RIFF/WAVE header; throws
// AppError otherwise.
void checkWaveFile(const QString& path);

// Plays through Qt Multimedia. Effects are kept per file so a repeated sound starts at once.
class QtSound : public Sound {
  public:
    QtSound();
    ~QtSound() override;
    void open(const QString& path) override;
    void play() override;
    void beep() override;

    // Whether a sound opened so far is still loading in the background, and whether one
    // failed to load. Loading ends on its own once the event loop runs.
    bool isLoading() const;
    bool hasLoadError() const;

  private:
    QHash<QString, QSoundEffect*> m_effects;
    QSoundEffect* m_current = nullptr;
};

}  // namespace numora
