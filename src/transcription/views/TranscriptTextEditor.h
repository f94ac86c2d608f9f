#pragma once
// The transcript as one scrolling text: a timestamp line and the words of every segment. The word
// under the playhead is highlighted and filler words are orange; a click on a word seeks to it, a
// selection of words becomes a time range, Delete over a selection asks for its words to be cut,
// and in correction mode retyped words are reported with their new text. The editor changes
// nothing itself. On a playhead tick only the words whose highlight changed are restyled.
// Thread: main thread.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QTextEdit>

#include "model/TranscriptionSegment.h"
#include "state/EditorState.h"

namespace zelvo {

struct TranscriptEditorCallbacks {
    std::function<void(double)> seek;
    std::function<void(const std::set<Uuid>&)> deleteWords;
    std::function<void(const Uuid&, const std::string&)> editWord;  // may be empty
    std::function<void(std::optional<TimeSpan>)> selectionChanged;
};

// "%d:%02d" of the whole seconds, minutes not wrapped into hours.
QString transcriptTimestamp(double seconds);
// Lower case, punctuation trimmed, then looked up among the single-word keys.
bool isFillerWord(const std::string& word, const std::set<std::string>& fillerKeys);
bool isActiveWord(const TranscriptionSegment::WordTiming& word, double playhead);

class TranscriptTextEditor final : public QTextEdit {
    Q_OBJECT
public:
    TranscriptTextEditor(TranscriptEditorCallbacks callbacks, std::set<std::string> fillerKeys,
                         QWidget* parent = nullptr);

    // The host's inputs, set on every change of any of them.
    void update(const std::vector<TranscriptionSegment>& segments, double playhead, bool correctionMode);

    // The word shown at a character position; none on timestamps and separators.
    std::optional<Uuid> wordAt(int position) const;
    // What a plain click at the position does.
    void clickAt(int position);
    // Delete over the current selection.
    void deleteSelection();
    // Word runs restyled by the last update (for the playhead-tick check).
    int lastRestyledWords() const { return lastRestyled_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Run {
        int start = 0;
        int end = 0;  // the trailing space included
        Uuid id;
        bool filler = false;
        bool active = false;
    };
    const TranscriptionSegment::WordTiming* findWord(const Uuid& id) const;
    std::vector<const Run*> runsIn(int from, int to) const;
    void rebuild(const QString& text);
    void restyle(bool all);
    void reportSelection();
    void reportEdits();

    TranscriptEditorCallbacks callbacks_;
    std::set<std::string> fillerKeys_;
    std::vector<TranscriptionSegment> segments_;
    double playhead_ = 0;
    bool correctionMode_ = false;
    std::vector<Run> runs_;
    bool building_ = false;
    int lastRestyled_ = 0;
};

}  // namespace zelvo
