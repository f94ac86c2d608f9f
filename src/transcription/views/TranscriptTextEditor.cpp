#include "transcription/views/TranscriptTextEditor.h"

#include <cmath>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include "transcription/FillerWordRemover.h"
#include "ui/Theme.h"

namespace zelvo {
namespace {

constexpr int kWordIDProperty = QTextFormat::UserProperty + 1;  // "TranscriptWordID"

QTextCharFormat timestampFormat() {
    QTextCharFormat f;
    QFont font("DejaVu Sans Mono");
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(10);
    f.setFont(font);
    f.setForeground(QColor(255, 255, 255, 77));
    return f;
}

QTextCharFormat wordFormat(const Uuid& id, bool filler, bool active) {
    QTextCharFormat f;
    QFont font;
    font.setPixelSize(13);
    font.setBold(active);
    f.setFont(font);
    if (active) {
        f.setForeground(Theme::brandPrimary());
        QColor fill = Theme::brandPrimary();
        fill.setAlphaF(0.2f);
        f.setBackground(fill);
    } else {
        f.setForeground(filler ? QColor(255, 149, 0) : QColor(255, 255, 255, 230));
        f.setBackground(Qt::transparent);
    }
    f.setProperty(kWordIDProperty, QString::fromStdString(id.toString()));
    return f;
}

QTextCharFormat separatorFormat() {
    QTextCharFormat f;
    QFont font;
    font.setPixelSize(13);
    f.setFont(font);
    return f;
}

QTextBlockFormat bodyFormat() {
    QTextBlockFormat f;
    f.setLineHeight(5, QTextBlockFormat::LineDistanceHeight);
    f.setBottomMargin(4);
    return f;
}

QTextBlockFormat headingFormat() {
    QTextBlockFormat f;
    f.setTopMargin(12);
    f.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
    return f;
}

}  // namespace

QString transcriptTimestamp(double seconds) {
    if (!std::isfinite(seconds) || std::abs(seconds) >= 9.0e18) return QStringLiteral("–:––");
    const auto t = static_cast<long long>(std::trunc(seconds));
    return QString::asprintf("%lld:%02lld", t / 60, t % 60);
}

bool isFillerWord(const std::string& word, const std::set<std::string>& fillerKeys) {
    return fillerKeys.contains(FillerWordRemover::normalized(word));
}

bool isActiveWord(const TranscriptionSegment::WordTiming& word, double playhead) {
    return word.startTime <= playhead && playhead < word.startTime + word.duration;
}

TranscriptTextEditor::TranscriptTextEditor(TranscriptEditorCallbacks callbacks, std::set<std::string> fillerKeys,
                                           QWidget* parent)
    : QTextEdit(parent), callbacks_(std::move(callbacks)), fillerKeys_(std::move(fillerKeys)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; color: white; }"));
    QFont font;
    font.setPixelSize(13);
    setFont(font);
    document()->setDocumentMargin(12);
    document()->setUndoRedoEnabled(false);
    connect(this, &QTextEdit::selectionChanged, this, &TranscriptTextEditor::reportSelection);
    connect(document(), &QTextDocument::contentsChanged, this, &TranscriptTextEditor::reportEdits);
}

const TranscriptionSegment::WordTiming* TranscriptTextEditor::findWord(const Uuid& id) const {
    for (const auto& segment : segments_)
        for (const auto& word : segment.words)
            if (word.id == id) return &word;
    return nullptr;
}

void TranscriptTextEditor::update(const std::vector<TranscriptionSegment>& segments, double playhead,
                                  bool correctionMode) {
    segments_ = segments;
    playhead_ = playhead;
    correctionMode_ = correctionMode;
    setReadOnly(!correctionMode);
    setTextInteractionFlags(correctionMode ? Qt::TextEditorInteraction
                                           : Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // The text of the new transcript and where each word's run lies in it.
    QString text;
    std::vector<Run> runs;
    for (std::size_t s = 0; s < segments_.size(); ++s) {
        const auto& segment = segments_[s];
        text += transcriptTimestamp(segment.startTime) + '\n';
        for (std::size_t w = 0; w < segment.words.size(); ++w) {
            const auto& word = segment.words[w];
            Run run;
            run.start = static_cast<int>(text.size());
            text += QString::fromStdString(word.word);
            if (w + 1 < segment.words.size()) text += ' ';
            run.end = static_cast<int>(text.size());
            run.id = word.id;
            run.filler = isFillerWord(word.word, fillerKeys_);
            run.active = isActiveWord(word, playhead_);
            runs.push_back(run);
        }
        if (s + 1 < segments_.size()) text += '\n';
    }

    const QTextCursor cursor = textCursor();
    const bool sameText = document()->toPlainText() == text && runs.size() == runs_.size();
    if (sameText) {
        if (cursor.hasSelection()) return;  // the highlight waits until the selection is gone
        building_ = true;
        QTextCursor styler(document());
        styler.beginEditBlock();
        lastRestyled_ = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const bool changed =
                runs[i].active != runs_[i].active || runs[i].filler != runs_[i].filler || runs[i].id != runs_[i].id;
            runs_[i] = runs[i];
            if (!changed) continue;
            styler.setPosition(runs_[i].start);
            styler.setPosition(runs_[i].end, QTextCursor::KeepAnchor);
            styler.setCharFormat(wordFormat(runs_[i].id, runs_[i].filler, runs_[i].active));
            ++lastRestyled_;
        }
        styler.endEditBlock();
        building_ = false;
        return;
    }
    const int anchor = cursor.anchor(), position = cursor.position();
    const int scroll = verticalScrollBar()->value();
    runs_ = std::move(runs);
    rebuild(text);
    lastRestyled_ = static_cast<int>(runs_.size());
    if (std::max(anchor, position) <= static_cast<int>(text.size())) {
        QTextCursor restored(document());
        restored.setPosition(anchor);
        restored.setPosition(position, QTextCursor::KeepAnchor);
        setTextCursor(restored);
    }
    verticalScrollBar()->setValue(scroll);
}

void TranscriptTextEditor::rebuild(const QString& text) {
    (void)text;
    building_ = true;
    const QSignalBlocker blocker(this);
    document()->clear();
    QTextCursor c(document());
    c.beginEditBlock();
    std::size_t run = 0;
    for (std::size_t s = 0; s < segments_.size(); ++s) {
        const auto& segment = segments_[s];
        if (s == 0)
            c.setBlockFormat(bodyFormat());
        else
            c.insertBlock(headingFormat(), separatorFormat());
        c.insertText(transcriptTimestamp(segment.startTime), timestampFormat());
        c.insertBlock(bodyFormat(), timestampFormat());
        for (std::size_t w = 0; w < segment.words.size(); ++w, ++run) {
            QString piece = QString::fromStdString(segment.words[w].word);
            if (w + 1 < segment.words.size()) piece += ' ';
            c.insertText(piece, wordFormat(runs_[run].id, runs_[run].filler, runs_[run].active));
        }
    }
    c.endEditBlock();
    building_ = false;
}

std::vector<const TranscriptTextEditor::Run*> TranscriptTextEditor::runsIn(int from, int to) const {
    std::vector<const Run*> out;
    for (const auto& run : runs_)
        if (run.start < to && run.end > from) out.push_back(&run);
    return out;
}

std::optional<Uuid> TranscriptTextEditor::wordAt(int position) const {
    for (const auto& run : runs_)
        if (position >= run.start && position < run.end) return run.id;
    return std::nullopt;
}

void TranscriptTextEditor::clickAt(int position) {
    if (position < 0 || position >= document()->characterCount() - 1) return;
    const auto id = wordAt(position);
    if (!id) return;
    if (const auto* word = findWord(*id); word && callbacks_.seek) callbacks_.seek(word->startTime);
}

void TranscriptTextEditor::deleteSelection() {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return;
    std::set<Uuid> ids;
    for (const Run* run : runsIn(cursor.selectionStart(), cursor.selectionEnd())) ids.insert(run->id);
    if (!ids.empty() && callbacks_.deleteWords) callbacks_.deleteWords(ids);
}

void TranscriptTextEditor::reportSelection() {
    if (building_ || !callbacks_.selectionChanged) return;
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        callbacks_.selectionChanged(std::nullopt);
        return;
    }
    double earliest = std::numeric_limits<double>::infinity(), latest = 0;
    for (const Run* run : runsIn(cursor.selectionStart(), cursor.selectionEnd()))
        if (const auto* word = findWord(run->id)) {
            earliest = std::min(earliest, word->startTime);
            latest = std::max(latest, word->startTime + word->duration);
        }
    if (latest > earliest)
        callbacks_.selectionChanged(TimeSpan{earliest, latest});
    else
        callbacks_.selectionChanged(std::nullopt);
}

void TranscriptTextEditor::reportEdits() {
    if (building_ || !correctionMode_ || !callbacks_.editWord) return;
    // The text that carries each word's id now, spaces and tabs trimmed.
    std::vector<std::pair<Uuid, std::string>> edits;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        QString current;
        std::optional<Uuid> currentID;
        auto flush = [&] {
            if (!currentID) return;
            QString trimmed = current;
            while (!trimmed.isEmpty() && (trimmed.front() == ' ' || trimmed.front() == '\t')) trimmed.remove(0, 1);
            while (!trimmed.isEmpty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.chop(1);
            if (const auto* word = findWord(*currentID); word && trimmed.toStdString() != word->word)
                edits.emplace_back(*currentID, trimmed.toStdString());
        };
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QVariant value = fragment.charFormat().property(kWordIDProperty);
            const std::optional<Uuid> id =
                value.isValid() ? Uuid::fromString(value.toString().toStdString()) : std::nullopt;
            if (id != currentID) {
                flush();
                current.clear();
                currentID = id;
            }
            current += fragment.text();
        }
        flush();
    }
    for (const auto& [id, text] : edits) callbacks_.editWord(id, text);
}

void TranscriptTextEditor::keyPressEvent(QKeyEvent* event) {
    const bool deleteKey = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
    QTextCursor cursor = textCursor();
    if (deleteKey && cursor.hasSelection()) {
        deleteSelection();
        event->accept();
        return;
    }
    if (correctionMode_ && !cursor.hasSelection() && !event->text().isEmpty() && !deleteKey) {
        // Typing at the very start of a word belongs to that word, not to the one before it.
        const int at = cursor.position();
        if (at > 0 && document()->characterAt(at - 1) == QChar(' ')) {
            QTextCursor probe(document());
            probe.setPosition(at + 1);
            if (probe.charFormat().property(kWordIDProperty).isValid()) setCurrentCharFormat(probe.charFormat());
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TranscriptTextEditor::mouseReleaseEvent(QMouseEvent* event) {
    QTextEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || textCursor().hasSelection()) return;
    clickAt(cursorForPosition(event->position().toPoint()).position());
}

}  // namespace zelvo
