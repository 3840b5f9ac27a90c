#pragma once

#include <QColor>
#include <Qt>
#include <cstdint>
#include <functional>
#include <optional>

namespace numora {

class TantCustomLabel;

// The four looks a state-coloured label can take. A stored value outside this range is treated
// as Normal wherever a value is picked by state.
enum class TantRunTimeState : uint8_t { Normal = 0, Selected = 1, Active = 2, Disabled = 3 };

// A colour as the label's properties store it: 0x00BBGGRR for a plain colour, or 0x80000000 plus
// the index of a system colour.
using TColor = uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clNavy = 0x800000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSystemColor = 0x80000000;
constexpr TColor clWindowText = clSystemColor + 8;
constexpr TColor clBtnFace = clSystemColor + 15;
constexpr TColor clBtnShadow = clSystemColor + 16;
constexpr TColor clBtnHighlight = clSystemColor + 20;

// Plain colours map channel by channel; system colours come from the application's palette
// (button shadow -> Dark, button highlight -> Light, button face -> Button, ...).
QColor colorToQColor(TColor color);

// A cursor id as the label's properties store it.
using TCursor = int16_t;

constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crNo = -18;
constexpr TCursor crHandPoint = -21;

// The Qt shape for a cursor id; empty for crDefault (the widget's cursor is left unset) and for
// ids that have no shape.
std::optional<Qt::CursorShape> cursorShape(TCursor cursor);

// Common part of the per-state value sets a label owns.
class TantRunTimeDesc {
  public:
    explicit TantRunTimeDesc(TantCustomLabel* owner = nullptr) : Owner(owner) {}
    virtual ~TantRunTimeDesc() = default;

    // Stores the state whose value GetValue() answers with. Does not call OnChange: the owner
    // repaints once after switching all of its value sets.
    void SetState(TantRunTimeState state) {
        if (State != state) State = state;
    }

    TantRunTimeState State = TantRunTimeState::Normal;
    std::function<void()> OnChange;
    TantCustomLabel* Owner;
};

// Four values of T, one per state.
template <typename T>
class TantRunTimeValueDesc : public TantRunTimeDesc {
  public:
    T Normal() const { return m_normal; }
    T Selected() const { return m_selected; }
    T Active() const { return m_active; }
    T Disabled() const { return m_disabled; }

    T GetValue() const {
        switch (State) {
            case TantRunTimeState::Selected:
                return m_selected;
            case TantRunTimeState::Active:
                return m_active;
            case TantRunTimeState::Disabled:
                return m_disabled;
            default:
                return m_normal;
        }
    }

  protected:
    TantRunTimeValueDesc(TantCustomLabel* owner, T normal, T selected, T active, T disabled)
        : TantRunTimeDesc(owner),
          m_normal(normal),
          m_selected(selected),
          m_active(active),
          m_disabled(disabled) {}

    // Stores a changed value and, when asked to, tells the owner through OnChange.
    void store(T& slot, T value, bool notify) {
        if (slot == value) return;
        slot = value;
        if (notify && OnChange) OnChange();
    }

    T m_normal;
    T m_selected;
    T m_active;
    T m_disabled;
};

class TantRunTimeBooleanDesc : public TantRunTimeValueDesc<bool> {
  public:
    explicit TantRunTimeBooleanDesc(TantCustomLabel* owner = nullptr, bool normal = false,
                                    bool selected = false, bool active = false,
                                    bool disabled = false)
        : TantRunTimeValueDesc(owner, normal, selected, active, disabled) {}

    void SetNormal(bool value) { store(m_normal, value, true); }
    void SetSelected(bool value) { store(m_selected, value, true); }
    void SetActive(bool value) { store(m_active, value, true); }
    void SetDisabled(bool value) { store(m_disabled, value, true); }
};

class TantRunTimeColorDesc : public TantRunTimeValueDesc<TColor> {
  public:
    explicit TantRunTimeColorDesc(TantCustomLabel* owner = nullptr, TColor normal = clBlack,
                                  TColor selected = clBlack, TColor active = clBlack,
                                  TColor disabled = clBlack)
        : TantRunTimeValueDesc(owner, normal, selected, active, disabled) {}

    void SetNormal(TColor value) { store(m_normal, value, true); }
    void SetSelected(TColor value) { store(m_selected, value, true); }
    void SetActive(TColor value) { store(m_active, value, true); }
    void SetDisabled(TColor value) { store(m_disabled, value, true); }
};

// Cursor changes take effect on the next state switch, so they never call OnChange.
class TantRunTimeCursorDesc : public TantRunTimeValueDesc<TCursor> {
  public:
    explicit TantRunTimeCursorDesc(TantCustomLabel* owner = nullptr, TCursor normal = crDefault,
                                   TCursor selected = crDefault, TCursor active = crDefault,
                                   TCursor disabled = crDefault)
        : TantRunTimeValueDesc(owner, normal, selected, active, disabled) {}

    void SetNormal(TCursor value) { m_normal = value; }
    void SetSelected(TCursor value) { m_selected = value; }
    void SetActive(TCursor value) { m_active = value; }
    void SetDisabled(TCursor value) { m_disabled = value; }
};

}  // namespace numora
