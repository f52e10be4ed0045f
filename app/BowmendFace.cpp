// What the model asks of the window: the controls set, the captions and status line
// shown, the messages and the questions in the window's own boxes and dialogs.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMessageBox>

#include "BowmendApplication.h"
#include "BowmendForm.h"
#include "settings/qvrCheckBox.h"
#include "settings/qvrUpDown.h"

namespace bowmend {

// Carries changes both ways between the controls and the model. User changes reach the model's
// setters through the connections made here, and the model answers through the Set, Show, Say and
// Ask methods. FormCreate connects only after choosing the first resolution class, so that first
// choice does not reach the model, and before loading the settings. Texts cross as UTF-8, but file
// names in the file system's own encoding.
void TFormBowmend::ConnectControls() {
    connect(ComboBoxResolution, &QComboBox::currentIndexChanged, this,
            [this](int index) { FModel->SetClassIndex(index); });
    connect(UpDownPhasing, &TqvrUpDown::PositionChanged, this,
            [this](int position) { FModel->SetPhase(position); });
    connect(CheckBoxCorrectGeometry, &QCheckBox::toggled, this,
            [this](bool checked) { FModel->SetGeometry(checked); });
    connect(ActionNearest, &QAction::toggled, this,
            [this](bool checked) { FModel->SetNearest(checked); });
}

// The bitmaps passed are not read here. The Bands menu is brought up to date first, then the
// views.
void TFormBowmend::ShowImages(const TExtBitmap&, const TExtBitmap&) {
    FillBandsMenu();
    PicturesChanged();
}

// Setting a Qt control to a new value emits its signal, so the value comes back to the model's
// setter; an equal value emits nothing, which ends the round.
void TFormBowmend::SetControls(const TWindowControls& controls) {
    ComboBoxResolution->setCurrentIndex(controls.ClassIndex);
    UpDownPhasing->SetPosition(controls.Phase);
    CheckBoxCorrectGeometry->setChecked(controls.Geometry);
    ActionNearest->setChecked(controls.Nearest);
    // The recent menu is rebuilt only when the model's list differs from the one shown.
    if (FModel->RecentFiles() != FRecentShown) FillRecentMenu();
    UpdateCommands();
}

void TFormBowmend::SetCaptions(const TWindowCaptions&) {
    UpdateTitle();
    UpdateDestLabel();
}

void TFormBowmend::SetStatus(const TWindowStatus&) { UpdateStatus(); }

// Qt keeps override cursors on a stack, so each call with true needs exactly one with false, or
// the wait cursor stays.
void TFormBowmend::SetBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// Notes and warnings in the command's own box, failures in the standard error handler's.
void TFormBowmend::Say(const std::string& text, TMessageKind kind) {
    if (kind == TMessageKind::Error)
        ShowException(QString::fromStdString(text));
    else
        ShowMessage(QString::fromStdString(text));
}

// The filters are not passed on; the dialog gets just the folder. An empty answer stays an empty
// string.
std::string TFormBowmend::AskOpenFileName(const std::string& folder,
                                          const std::vector<TFileFilter>&) {
    const QString chosen = Dialogs.OpenFileName(QFile::decodeName(folder.c_str()));
    return QFile::encodeName(chosen).toStdString();
}

TSavePlace TFormBowmend::AskSaveFileName(const TSaveQuestion& question) {
    const TSaveAnswer answer =
        Dialogs.SaveFileName(QFile::decodeName(question.Suggested.c_str()), question.Samples);
    return {QFile::encodeName(answer.Path).toStdString(), answer.Format};
}

int TFormBowmend::AskChoice(const std::string& file, const std::vector<std::string>& choices,
                            int current) {
    QStringList texts;
    for (const std::string& choice : choices) texts.append(QString::fromStdString(choice));
    // The dialog answers with a text, turned back into its index: with choices A, B and C, the
    // answer B gives 1. A text not in the list gives -1.
    return int(texts.indexOf(Dialogs.DatasetName(QFile::decodeName(file.c_str()), texts, current)));
}

std::optional<int> TFormBowmend::AskJpegQuality(int suggested) {
    return Dialogs.JpegQuality(suggested);
}

// Any answer but Yes, closing the box included, counts as no.
bool TFormBowmend::AskYesNo(const std::string& question) {
    return QMessageBox::question(this, QString::fromUtf8(ApplicationTitle),
                                 QString::fromStdString(question)) == QMessageBox::Yes;
}

}  // namespace bowmend
