#pragma once
// How a panel control reads and writes one field of the open project: a `Binding` reads the field
// afresh on every call and writes it through the editor state's setter, which publishes one change
// notice. The binding carries the undo rule: a discrete change takes one undo step, a drag takes
// one step at its first change and none for the moves within it, and a field kept out of the
// history takes none; writing the value the field already holds changes nothing. A layer's field is addressed by the layer's id, taken when the
// binding was made, so a later selection never redirects a write. Main thread.

#include "model/VideoLayer.h"
#include "state/EditorState.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zelvo {

// The editor state's change signal that announces a field may have changed.
using EditorNotice = void (EditorState::*)();

// The undo step a write takes, or none for a setting kept out of the history. Only a field the
// history does not bring back may take none: a later undo would otherwise put back its old value.
using UndoRule = std::optional<EditorState::UndoExtent>;
inline constexpr UndoRule noUndoStep{};

// One settings record of the document with its setter, its notice and the undo step that covers it.
template <class Record>
struct DocumentRecord {
    const Record& (EditorState::*get)() const;
    void (EditorState::*set)(Record);
    EditorNotice notice;
    UndoRule extent;
};

template <class T>
class Binding {
public:
    using Reader = std::function<std::optional<T>(const EditorState&)>;
    using Applier = std::function<void(EditorState&, const T&)>;

    Binding(EditorState& editor, Reader read, Applier apply, std::vector<EditorNotice> notices,
            UndoRule extent = EditorState::UndoExtent::editing)
        : editor_(&editor),
          read_(std::move(read)),
          apply_(std::move(apply)),
          notices_(std::move(notices)),
          extent_(extent),
          drag_(std::make_shared<DragState>()) {}

    // None when the field's owner is gone (a deleted layer).
    std::optional<T> read() const { return read_(*editor_); }
    T valueOr(T fallback) const { return read().value_or(std::move(fallback)); }
    bool available() const { return read().has_value(); }

    // Dropped when the owner is gone or the value is unchanged.
    void write(const T& value) const {
        const std::optional<T> current = read();
        if (!current) return;
        if constexpr (std::equality_comparable<T>)
            if (*current == value) return;
        if (extent_ && (!drag_->open || !drag_->stepTaken)) editor_->pushUndo(*extent_);
        if (drag_->open) drag_->stepTaken = true;
        apply_(*editor_, value);
    }
    // Between these, writes share one undo step, and the editor knows a control is dragged. Copies
    // of a binding share the drag.
    void beginDrag() const {
        *drag_ = {true, false};
        editor_->setIsDraggingControl(true);
    }
    void endDrag() const {
        if (!drag_->open) return;
        *drag_ = {};
        editor_->setIsDraggingControl(false);
    }
    bool isDragging() const { return drag_->open; }

    const std::vector<EditorNotice>& notices() const { return notices_; }
    EditorState& editor() const { return *editor_; }

    // A binding to a part of this field: reads project it, writes change that part of the whole.
    template <class Part>
    Binding<Part> part(std::function<Part(const T&)> get, std::function<void(T&, const Part&)> set) const {
        Binding whole = *this;
        return Binding<Part>(
            *editor_,
            [whole, get](const EditorState&) -> std::optional<Part> {
                const std::optional<T> value = whole.read();
                if (!value) return std::nullopt;
                return get(*value);
            },
            [whole, set](EditorState& editor, const Part& part) {
                std::optional<T> value = whole.read();
                if (!value) return;
                set(*value, part);
                whole.apply_(editor, *value);
            },
            notices_, extent_);
    }

    // A binding to one member of this field.
    template <class Part, class Whole = T>
    Binding<Part> member(Part Whole::*field) const {
        return part<Part>([field](const T& whole) { return whole.*field; },
                          [field](T& whole, const Part& value) { whole.*field = value; });
    }

private:
    struct DragState {
        bool open = false;
        bool stepTaken = false;
    };

    EditorState* editor_;
    Reader read_;
    Applier apply_;
    std::vector<EditorNotice> notices_;
    UndoRule extent_;
    std::shared_ptr<DragState> drag_;
};

// The document's settings records. The ones the history holds (background, cursor, touch style)
// take an editing step; the rest of the look (animation, audio switches, closer, opening slide, key
// overlay, logo and its sets) is kept out of the history and takes none.
namespace records {
using Extent = EditorState::UndoExtent;
inline const DocumentRecord<BackgroundSettings> background{&EditorState::background, &EditorState::setBackground,
                                                           &EditorState::backgroundChanged, Extent::editing};
inline const DocumentRecord<CursorSettings> cursor{&EditorState::cursorSettings, &EditorState::setCursorSettings,
                                                   &EditorState::cursorSettingsChanged, Extent::editing};
inline const DocumentRecord<TouchVisualizationSettings> touch{&EditorState::touchSettings,
                                                              &EditorState::setTouchSettings,
                                                              &EditorState::touchSettingsChanged, Extent::editing};
inline const DocumentRecord<AnimationSettings> animation{&EditorState::animationSettings,
                                                         &EditorState::setAnimationSettings,
                                                         &EditorState::animationSettingsChanged, noUndoStep};
inline const DocumentRecord<AudioPanelSettings> audio{&EditorState::audioSettings, &EditorState::setAudioSettings,
                                                      &EditorState::audioSettingsChanged, noUndoStep};
inline const DocumentRecord<CloserSettings> closer{&EditorState::closerSettings, &EditorState::setCloserSettings,
                                                   &EditorState::closerSettingsChanged, noUndoStep};
inline const DocumentRecord<ThumbnailSettings> openingSlide{&EditorState::thumbnailSettings,
                                                            &EditorState::setThumbnailSettings,
                                                            &EditorState::thumbnailSettingsChanged, noUndoStep};
inline const DocumentRecord<KeyboardOverlaySettings> keyboardOverlay{
    &EditorState::keyboardOverlaySettings, &EditorState::setKeyboardOverlaySettings,
    &EditorState::keyboardOverlaySettingsChanged, noUndoStep};
inline const DocumentRecord<std::optional<LogoOverlay>> logo{&EditorState::logoOverlay, &EditorState::setLogoOverlay,
                                                             &EditorState::logoOverlayChanged, noUndoStep};
inline const DocumentRecord<std::vector<LogoVariantSet>> logoSets{
    &EditorState::logoSets, &EditorState::setLogoSets, &EditorState::logoSetsChanged, noUndoStep};

// The record a settings type lives in, so that a field is named by its member alone.
inline const auto& of(const BackgroundSettings*) { return background; }
inline const auto& of(const CursorSettings*) { return cursor; }
inline const auto& of(const TouchVisualizationSettings*) { return touch; }
inline const auto& of(const AnimationSettings*) { return animation; }
inline const auto& of(const AudioPanelSettings*) { return audio; }
inline const auto& of(const CloserSettings*) { return closer; }
inline const auto& of(const ThumbnailSettings*) { return openingSlide; }
inline const auto& of(const KeyboardOverlaySettings*) { return keyboardOverlay; }
inline const auto& of(const LogoOverlay*) { return logo; }
}  // namespace records

namespace bind {

// A whole settings record.
template <class Record>
Binding<Record> record(EditorState& editor, const DocumentRecord<Record>& record) {
    return Binding<Record>(
        editor, [get = record.get](const EditorState& e) -> std::optional<Record> { return (e.*get)(); },
        [set = record.set](EditorState& e, const Record& value) { (e.*set)(value); }, {record.notice}, record.extent);
}

// One field of a settings record, by member.
template <class Record, class T>
Binding<T> field(EditorState& editor, const DocumentRecord<Record>& from, T Record::*member) {
    return record(editor, from).member(member);
}

// One field of a record the document may lack (the logo overlay): none while it is absent, and a
// write then changes nothing.
template <class Record, class T>
Binding<T> field(EditorState& editor, const DocumentRecord<std::optional<Record>>& from, T Record::*member) {
    return Binding<T>(
        editor,
        [get = from.get, member](const EditorState& e) -> std::optional<T> {
            const std::optional<Record>& whole = (e.*get)();
            if (!whole) return std::nullopt;
            return (*whole).*member;
        },
        [get = from.get, set = from.set, member](EditorState& e, const T& value) {
            std::optional<Record> whole = (e.*get)();
            if (!whole) return;
            (*whole).*member = value;
            (e.*set)(std::move(whole));
        },
        {from.notice}, from.extent);
}

// One field of a settings record, the record found from the member's type:
// `bind::field(editor, &CursorSettings::scale)`.
template <class Record, class T>
    requires requires { records::of(static_cast<const Record*>(nullptr)); }
Binding<T> field(EditorState& editor, T Record::*member) {
    return field(editor, records::of(static_cast<const Record*>(nullptr)), member);
}

// A whole layer, by id; the layer list is assigned once per write.
Binding<VideoLayer> layer(EditorState& editor, const Uuid& layerID);

// One field of a layer, by member; the look's fields are members of the layer's base record.
template <class T, class Owner>
    requires std::derived_from<VideoLayer, Owner>
Binding<T> layerField(EditorState& editor, const Uuid& layerID, T Owner::*member) {
    return layer(editor, layerID).member(member);
}

// A value of the editor state with a setter and a notice of its own (captions shown, music volume).
template <class T>
Binding<T> property(EditorState& editor, T (EditorState::*get)() const, void (EditorState::*set)(T),
                    EditorNotice notice, UndoRule extent = EditorState::UndoExtent::editing) {
    return Binding<T>(
        editor, [get](const EditorState& e) -> std::optional<T> { return (e.*get)(); },
        [set](EditorState& e, const T& value) { (e.*set)(value); }, {notice}, extent);
}

}  // namespace bind
}  // namespace zelvo
