#include "app/UnsavedChanges.h"

#include "state/AppState.h"

namespace zelvo {

UnsavedChanges::UnsavedChanges(AppState& app, QObject* parent) : QObject(parent), app_(app) {
    connect(&app_, &AppState::editorStateChanged, this, [this] {
        edited_ = false;
        bindEditor();
        emit changed();
    });
    // A project given a location was just opened from it or saved to it: what the flow did to the
    // document on the way (its players built, their trims fitted to the files) is in the package.
    connect(&app_, &AppState::currentProjectURLChanged, this, [this] {
        if (app_.currentProjectURL()) edited_ = false;
        emit changed();
    });
    // The one notice of a finished save.
    connect(&app_, &AppState::toastMessageChanged, this, [this] {
        if (app_.toastMessage() == std::optional<std::string>("Project saved")) markSaved();
    });
    bindEditor();
}

void UnsavedChanges::bindEditor() {
    for (const QMetaObject::Connection& connection : connections_) disconnect(connection);
    connections_.clear();
    EditorState& editor = app_.editorState();
    const auto edited = [this] { setEdited(true); };
    // The layers the view keyframes set as the playhead moves are the view, not an edit.
    connections_.push_back(connect(&editor, &EditorState::layersChanged, this, [this] {
        if (!app_.editorState().isApplyingViewKeyframes()) setEdited(true);
    }));
    for (auto signal :
         {&EditorState::timelineChanged, &EditorState::backgroundChanged,
          &EditorState::logoOverlayChanged, &EditorState::closerSettingsChanged, &EditorState::cursorSettingsChanged,
          &EditorState::touchSettingsChanged, &EditorState::animationSettingsChanged,
          &EditorState::backgroundMusicURLChanged, &EditorState::backgroundMusicVolumeChanged,
          &EditorState::backgroundMusicTrimStartChanged, &EditorState::backgroundMusicTrimEndChanged,
          &EditorState::transcriptionSegmentsChanged, &EditorState::showCaptionsChanged,
          &EditorState::audioSettingsChanged, &EditorState::thumbnailSettingsChanged,
          &EditorState::keyboardOverlaySettingsChanged, &EditorState::viewKeyframesChanged})
        connections_.push_back(connect(&editor, signal, this, edited));
    connections_.push_back(connect(&editor, &EditorState::timelinePropertyChanged, this, [this](Timeline::Property property) {
        if (property != Timeline::Property::playhead) setEdited(true);
    }));
}

bool UnsavedChanges::hasUnsavedChanges() const {
    if (app_.editorState().layers().empty() && !edited_) return false;
    return edited_ || !app_.currentProjectURL();
}

void UnsavedChanges::markSaved() { setEdited(false); }

void UnsavedChanges::setEdited(bool edited) {
    if (edited_ == edited) return;
    edited_ = edited;
    emit changed();
}

}  // namespace zelvo
