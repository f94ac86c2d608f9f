// Writing the pictures of screenshot tests. Thread: the test's (main) thread.
#include "Screenshots.h"

#include "ui/Theme.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace zelvo::test {
namespace {

// The program's own palette, as the application sets it.
QPalette panelPalette() { return Theme::palette(); }

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

bool shownUnder(const QLabel& label, const QWidget& root) {
    return &label == &root ? label.isVisible() || !label.isHidden() : label.isVisibleTo(&root);
}

// A label's text needs more room than its contents rectangle gives it.
bool cutOff(const QLabel& label) {
    const QString text = label.text();
    if (text.trimmed().isEmpty() || (Qt::mightBeRichText(text) && label.textFormat() != Qt::PlainText)) return false;
    const QRect box = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    if (box.width() <= 0 || box.height() <= 0) return true;
    const QFontMetrics metrics(label.font());
    const int indent = std::max(0, label.indent());
    if (label.wordWrap()) {
        const QRect needed = metrics.boundingRect(QRect(0, 0, box.width() - indent, 1 << 20),
                                                  int(label.alignment()) | Qt::TextWordWrap, text);
        return needed.height() > box.height() || needed.width() > box.width() - indent;
    }
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    return widest > box.width() - indent || lines * metrics.height() > box.height() + metrics.leading() * lines + 1;
}

}  // namespace

std::vector<QString> labelsCutOff(const QWidget& root) {
    std::vector<QString> found;
    QList<const QLabel*> labels;
    if (const auto* self = qobject_cast<const QLabel*>(&root)) labels.push_back(self);
    for (const QLabel* label : root.findChildren<QLabel*>()) labels.push_back(label);
    for (const QLabel* label : labels) {
        if (!shownUnder(*label, root) || !cutOff(*label)) continue;
        found.push_back(label->objectName().isEmpty() ? label->text() : label->objectName());
    }
    return found;
}

::testing::AssertionResult noLabelCutOff(const QWidget& root) {
    const std::vector<QString> found = labelsCutOff(root);
    if (found.empty()) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << found.size() << " label(s) cut off:";
    for (const QString& name : found) failure << "\n  \"" << name.toStdString() << "\"";
    return failure;
}

std::filesystem::path screenshotPath(const QString& fileName, ScreenshotFolder folder) {
    const std::filesystem::path name = fileName.toStdString();
    if (folder == ScreenshotFolder::working) return std::filesystem::absolute(name);
    const char* chosen = std::getenv("ZELVO_TEST_OUTPUT_DIR");
    return std::filesystem::path(chosen && *chosen ? chosen : ZELVO_TEST_OUTPUT_DIR) / "screenshots" / name;
}

::testing::AssertionResult saveScreenshot(const QImage& picture, const QString& fileName, ScreenshotFolder folder) {
    const std::filesystem::path file = screenshotPath(fileName, folder);
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (picture.isNull()) return ::testing::AssertionFailure() << "no picture to write as " << file;
    if (!picture.save(QString::fromStdString(file.string())))
        return ::testing::AssertionFailure() << "could not write " << file;
    std::printf("screenshot: %s\n", file.c_str());
    return ::testing::AssertionSuccess();
}

QImage writeScreenshot(QWidget& widget, QSize size, const QString& fileName) {
    widget.setPalette(panelPalette());
    widget.setAutoFillBackground(true);
    widget.resize(size);
    widget.show();
    settle();
    widget.resize(size.width(),
                  std::max({size.height(), widget.sizeHint().height(), widget.minimumSizeHint().height()}));
    settle();
    const QImage picture = widget.grab().toImage();
    EXPECT_TRUE(saveScreenshot(picture, fileName));
    return picture;
}

QImage grabScreenArea(const QRect& area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

}  // namespace zelvo::test
