#pragma once

#include "ScanSettings.h"

#include <array>

class QComboBox;
class QLabel;
class QRadioButton;
class QSlider;
class QWidget;

// The scan settings' controls, as the scan workstation and the system settings dialog both
// lay them out: four lists, two sliders each with a value label in a frame, two page types.
struct ScanSettingControls {
    // In the order of ScanList: object type, colours, compression, file type.
    std::array<QComboBox *, 4> lists{};
    // 0 resolution, 1 quality; with their value labels and frames.
    std::array<QSlider *, 2> sliders{};
    std::array<QLabel *, 2> values{};
    std::array<QWidget *, 2> frames{};
    // Single page, multi-page.
    std::array<QRadioButton *, 2> pages{};
};

// The lists' choices before any stored row is shown; the caller keeps the preset off.
void ShowInitialListChoices(const ScanSettingControls &controls);

// Shows stored settings; the caller keeps the preset off while it does.
void ShowScanSettings(const ScanSettingControls &controls, const ScanSettings &settings);

// Sets the other lists and the sliders as the object type chosen in list 0 presets them;
// the page type is left as it is.
void ApplyObjectTypePreset(const ScanSettingControls &controls);

// Puts a value into a slider (0 resolution, 1 quality) and its label.
void SetSliderValue(const ScanSettingControls &controls, int slider, int value);

// The slider's value label: blanked and repainted, then the bare number.
void RefreshSliderLabel(const ScanSettingControls &controls, int slider);
