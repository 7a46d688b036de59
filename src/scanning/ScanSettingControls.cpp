/*
 * Fills a set of scan setting widgets, from stored settings or from an object type's preset. Both
 * paths set the lists by index and pass the two slider values through SetSliderValue, which ends
 * in RefreshSliderLabel. The lists change with their signals live, so a handler connected to one
 * can run in the middle of these calls.
 */
#include "ScanSettingControls.h"

#include "core/DialogServices.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

void ShowInitialListChoices(const ScanSettingControls &controls)
{
    controls.lists[0]->setCurrentIndex(0);
    controls.lists[1]->setCurrentIndex(0);
    controls.lists[2]->setCurrentIndex(1);
    controls.lists[3]->setCurrentIndex(2);
}

void ShowScanSettings(const ScanSettingControls &controls, const ScanSettings &settings)
{
    controls.lists[0]->setCurrentIndex(settings.objectType);
    controls.lists[1]->setCurrentIndex(settings.colours);
    controls.lists[2]->setCurrentIndex(settings.compression);
    controls.lists[3]->setCurrentIndex(settings.fileType);
    SetSliderValue(controls, 0, settings.resolution);
    SetSliderValue(controls, 1, settings.quality);
    controls.pages[settings.pages == 1 ? 0 : 1]->setChecked(true);
}

void ApplyObjectTypePreset(const ScanSettingControls &controls)
{
    const std::optional<ObjectTypePreset> preset = PresetFor(controls.lists[0]->currentIndex());
    // A list with no selection reports -1, which has no preset, so the other controls keep their
    // values.
    if (!preset)
        return;
    controls.lists[1]->setCurrentIndex(preset->colours);
    controls.lists[2]->setCurrentIndex(preset->compression);
    controls.lists[3]->setCurrentIndex(preset->fileType);
    SetSliderValue(controls, 0, preset->resolution);
    SetSliderValue(controls, 1, preset->quality);
}

void SetSliderValue(const ScanSettingControls &controls, int slider, int value)
{
    {
        // The label follows below, once.
        const QSignalBlocker quiet(controls.sliders[slider]);
        controls.sliders[slider]->setValue(value);
    }
    RefreshSliderLabel(controls, slider);
}

void RefreshSliderLabel(const ScanSettingControls &controls, int slider)
{
    QLabel *label = controls.values[slider];
    label->clear();
    // repaint() draws at once instead of waiting for the event loop, so the blank label is painted
    // before the number is set.
    controls.frames[slider]->repaint();
    controls.sliders[slider]->repaint();
    if (slider == 1)
        LetPendingMessagesRun();
    // Read only now, after the call above, so the label shows what the slider holds at the end.
    label->setText(QString::number(controls.sliders[slider]->value()));
}
