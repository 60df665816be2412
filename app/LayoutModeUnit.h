// The layout editing mode of the strip: a sample label per text item in place of the typing
// display, dragged with the mouse and given fonts and colours through the standard
// dialogs, and a tool panel to change the background picture and the effect script.
// Positions and fonts reach the settings when the mode is left.
#pragma once

#include "data/ConfigUnit.h"

#include <QObject>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QMouseEvent;
class QPushButton;
class QWidget;

class TLayoutMode : public QObject {
    Q_OBJECT
public:
    // The height of the tool panel, by which the window grows while the mode is on.
    static constexpr int ToolPanelHeight = 27;
    static constexpr int SampleCount = TextItemCount; // one label per text item

    // Builds the tool panel and the hidden sample labels in APanel, which holds the
    // drawing surface ASurface below the tool panel; the caller puts ToolPanel()
    // into APanel's layout above ASurface. AOnBackImage loads the background
    // picture that the settings name; AOnPanelMouse gets the mouse on the tool
    // panel beside its controls. AConfig must outlive the mode.
    TLayoutMode(TConfig* AConfig, QWidget* APanel, QWidget* ASurface,
                std::function<void()> AOnBackImage,
                std::function<void(QMouseEvent*)> AOnPanelMouse = {});
    ~TLayoutMode() override;

    QWidget* ToolPanel() const;
    QComboBox* EffectBox() const { return ComboBox1; }
    // Label1 .. Label7 as ALabel 1 .. 7, then the timed play's bar and count-in,
    // the speed, the accuracy, the line and the romaji guide.
    QLabel* SampleLabel(int ALabel) const { return FLabels[ALabel - 1]; }
    bool Active() const { return FActive; }

    // Entering the mode: the window grows by the tool panel, the labels take the
    // settings' positions and fonts and show.
    void Enter();
    // Leaving it: the labels' positions, fonts and the chosen effect go into the
    // settings, the window shrinks back and the tools hide.
    void Leave();

    void Label2MouseDown(QLabel* ALabel, QMouseEvent* AEvent);
    void Label2MouseMove(QLabel* ALabel, QMouseEvent* AEvent);
    void Label2MouseUp();
    void Button1Click();

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    struct TSample;
    static const std::array<TSample, SampleCount>& Samples();

    void BuildTools(std::function<void(QMouseEvent*)> AOnPanelMouse);
    void BuildLabels();
    // The label's font and colour from the six font settings in ASpec.
    void SetLabelFont(int AIndex, const TFontSpec& ASpec);
    // Label4 stands under Label2, one line of Label2's font lower.
    void PlaceRomajiLabel();
    QPoint SurfaceOrigin() const;
    int IndexOf(const QLabel* ALabel) const;

    TConfig* FConfig;
    QWidget* FPanel;
    QWidget* FSurface;
    std::function<void()> FOnBackImage;
    bool FActive = false;
    bool FMove = false;
    int FMoveX = 0;
    int FMoveY = 0;
    // The six font settings each label shows, kept as the settings write them so
    // that entering and leaving gives back the same values.
    std::array<TFontSpec, SampleCount> FFonts;

    QWidget* Panel3 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    std::array<QLabel*, SampleCount> FLabels = {};
};
