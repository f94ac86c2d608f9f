#pragma once
// Writing the pictures that screenshot tests leave for people to look at after a run.
// Thread: the test's (main) thread.

#include <gtest/gtest.h>

#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <filesystem>
#include <vector>

class QLabel;
class QWidget;

namespace zelvo::test {

enum class ScreenshotFolder {
    working,     // the test's working folder
    testOutput,  // "screenshots" in $ZELVO_TEST_OUTPUT_DIR, else in the build's "test-output"
};

// Where a picture named `fileName` goes in `folder`.
std::filesystem::path screenshotPath(const QString& fileName, ScreenshotFolder folder = ScreenshotFolder::working);

// Writes `picture` as `fileName` in `folder` and prints where; a failure names the file.
[[nodiscard]] ::testing::AssertionResult saveScreenshot(const QImage& picture, const QString& fileName,
                                                        ScreenshotFolder folder = ScreenshotFolder::working);

// A panel as the editor shows it: on the dark theme, `size` wide and at least `size` tall, taller
// where its content asks (a cut-off bottom row would hide what is wrong there), shown and settled.
// Writes its picture into the test's working folder, failing the test if it cannot, and returns it.
QImage writeScreenshot(QWidget& widget, QSize size, const QString& fileName);

// The shown labels under `root` (itself included) whose text does not fit their box: a line wider
// than the label, or wrapped lines taller than it. Each as its object name or text, for a message.
std::vector<QString> labelsCutOff(const QWidget& root);

// Fails the test, naming them, when labels under `root` are cut off.
[[nodiscard]] ::testing::AssertionResult noLabelCutOff(const QWidget& root);

// What the X server shows in `area` of the desktop: top-level windows with their translucency,
// popups and menus as composed on the screen, which a widget's own grab leaves out.
QImage grabScreenArea(const QRect& area);

}  // namespace zelvo::test
