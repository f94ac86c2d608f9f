#include "app/FileDialogPanels.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

#include <memory>

namespace zelvo {
namespace {

using Answer = std::optional<std::optional<std::string>>;

QCoro::Task<void> askToOpen(FileDialogPanels* panels, Answer* answer) {
    auto choice = panels->chooseOpenLocation(OpenPanelRequest{"Open Zelvo Project", "orvana"});
    *answer = co_await choice;
}

QCoro::Task<void> askToSave(FileDialogPanels* panels, Answer* answer) {
    auto choice = panels->chooseSaveLocation(SavePanelRequest{"Save Zelvo Project", "Take.orvana", "orvana"});
    *answer = co_await choice;
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class FileDialogPanelsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    FileDialogPanels panels{window.get()};
    Answer answer;

    QFileDialog& dialog() {
        EXPECT_NE(panels.openDialog(), nullptr);
        return *panels.openDialog();
    }
    // Types `name` into the name field in the temporary folder, as the user would.
    void type(const QString& name) {
        dialog().setDirectory(dir.path());
        auto* field = dialog().findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(name);
    }
};

TEST_F(FileDialogPanelsTest, CancellingOrLosingTheDialogAnswersNone) {
    askToOpen(&panels, &answer);
    settle();
    EXPECT_FALSE(answer);
    dialog().reject();
    settle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_EQ(panels.openDialog(), nullptr);  // let go once answered

    // The window the dialog belongs to goes away while the dialog is open.
    answer.reset();
    askToSave(&panels, &answer);
    settle();
    ASSERT_NE(panels.openDialog(), nullptr);
    window.reset();
    settle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(FileDialogPanelsTest, AChosenPackageIsReturnedWholeAndASaveNameGetsTheExtension) {
    const QString package = dir.filePath("Demo.orvana");
    ASSERT_TRUE(QDir().mkpath(package));
    askToOpen(&panels, &answer);
    settle();
    type(QStringLiteral("Demo.orvana"));
    // Deleted straight after answering: the answer must still arrive.
    QFileDialog* open = &dialog();
    static_cast<QDialog*>(open)->done(QDialog::Accepted);
    delete open;
    settle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::optional<std::string>(QDir::cleanPath(package).toStdString()));

    answer.reset();
    askToSave(&panels, &answer);
    settle();
    type(QStringLiteral("Saved Take"));
    static_cast<QDialog&>(dialog()).done(QDialog::Accepted);
    settle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer,
              std::optional<std::string>(QDir::cleanPath(dir.filePath("Saved Take.orvana")).toStdString()));
}

}  // namespace
}  // namespace zelvo
