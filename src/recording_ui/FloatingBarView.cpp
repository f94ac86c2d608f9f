#include "recording_ui/FloatingBarView.h"

#include "capture/AudioService.h"
#include "capture/CameraService.h"
#include "capture/DeviceService.h"
#include "capture/ScreenCaptureService.h"
#include "editor/controls/ControlFonts.h"
#include "platform/core/Error.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "recording/DesktopRecordingCoordinator.h"
#include "recording_ui/BarStyle.h"
#include "recording_ui/DeviceSelectionView.h"
#include "recording_ui/DisplaySelectionView.h"
#include "recording_ui/ImportVideoSelectionView.h"
#include "recording_ui/RecordingModeToggle.h"
#include "recording_ui/SourceWidgets.h"
#include "recording_ui/WindowHelpers.h"
#include "state/AppState.h"
#include "ui/Theme.h"

#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtGui/QPainterPath>
#include <QtGui/QResizeEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidgetAction>

#include <algorithm>

namespace zelvo {
namespace {

struct TabRow {
    SourceTab tab;
    const char* symbol;
    const char* eventType;
};

constexpr TabRow kTabRows[] = {
    {SourceTab::display, "display", "display"},
    {SourceTab::window, "macwindow", "window"},
    {SourceTab::area, "rectangle.dashed", "area"},
    {SourceTab::device, "iphone", "device"},
    {SourceTab::importVideo, "square.and.arrow.down.on.square", "import"},
};

const TabRow& rowOf(SourceTab tab) {
    return *std::find_if(std::begin(kTabRows), std::end(kTabRows), [tab](const TabRow& r) { return r.tab == tab; });
}

// A thin vertical line between the row's groups.
QWidget* separator(int padding, QWidget* parent) {
    auto* holder = new QWidget(parent);
    holder->setAttribute(Qt::WA_TransparentForMouseEvents);
    holder->setFixedSize(padding * 2 + 1, 34);
    auto* line = new QWidget(holder);
    line->setGeometry(padding, 0, 1, 34);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, bar::white(0.12));
    line->setPalette(palette);
    return holder;
}

QWidget* horizontalDivider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, bar::white(0.25 * 0.12));
    line->setPalette(palette);
    return line;
}

class CloseButton final : public QToolButton {
public:
    explicit CloseButton(QWidget* parent) : QToolButton(parent) {
        setFixedSize(24, 24);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Hide"));
        setAccessibleName(QStringLiteral("Hide"));
    }
    bool bright = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(hasFocus() ? QPen(bar::accent(), 1.5) : Qt::NoPen);
        p.setBrush(bar::white(bright ? 0.12 : 0.05));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        bar::drawSymbol(p, rect(), QStringLiteral("xmark"), 9, bar::white(bright ? 0.65 : 0.25));
    }
};

class PermissionChip final : public QToolButton {
public:
    explicit PermissionChip(QWidget* parent) : QToolButton(parent) {
        setText(QStringLiteral("Permissions"));
        setToolTip(QStringLiteral("Screen Recording is off \u2014 recordings will be blank. Click to fix."));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        const QFontMetrics metrics(controls::systemFont(11, QFont::DemiBold));
        setFixedSize(9 + 12 + 4 + metrics.horizontalAdvance(text()) + 9, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = bar::orange();
        fill.setAlphaF(0.14f);
        p.setPen(hasFocus() ? QPen(bar::accent(), 1.5) : Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        bar::drawSymbol(p, QRectF(9, 0, 12, height()), QStringLiteral("exclamationmark.triangle.fill"), 11,
                        bar::orange());
        p.setFont(controls::systemFont(11, QFont::DemiBold));
        p.setPen(bar::orange());
        p.drawText(QRectF(9 + 12 + 4, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

class SettingsButton final : public QToolButton {
public:
    explicit SettingsButton(QWidget* parent) : QToolButton(parent) {
        setPopupMode(QToolButton::InstantPopup);
        setFixedSize(8 + 16 + 3 + 10 + 8, 28);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Settings"));
        setAccessibleName(QStringLiteral("Settings"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            p.setPen(QPen(bar::accent(), 1.5));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
        bar::drawSymbol(p, QRectF(8, 0, 16, height()), QStringLiteral("gearshape.fill"), 13, bar::white(0.5));
        bar::drawSymbol(p, QRectF(8 + 16 + 3, 0, 10, height()), QStringLiteral("chevron.down"), 8, bar::white(0.5));
    }
};

class RecordButton final : public QPushButton {
public:
    explicit RecordButton(QWidget* parent) : QPushButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(10 + 18 + 10);
    }
    bool importing = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = bar::red();
        fill.setAlphaF(0.18f);
        QColor stroke = bar::red();
        stroke.setAlphaF(0.45f);
        p.setPen(QPen(hasFocus() ? bar::accent() : stroke, 1));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
        const QFont font = controls::systemFont(11, QFont::DemiBold);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        const double iconWidth = importing ? 14 : 9;
        const double left = (width() - (iconWidth + 8 + textWidth)) / 2.0;
        if (importing) {
            bar::drawSymbol(p, QRectF(left, 0, iconWidth, height()), QStringLiteral("film"), 11, Theme::textPrimary());
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(bar::red());
            p.drawEllipse(QRectF(left, height() / 2.0 - 4.5, 9, 9));
        }
        p.setFont(font);
        p.setPen(Theme::textPrimary());
        p.drawText(QRectF(left + iconWidth + 8, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

}  // namespace

FloatingBarView::FloatingBarView(RecordingUiServices services, bool countdown, QWidget* parent)
    : QWidget(parent), services_(std::move(services)), countdown_(countdown) {
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("FloatingBar"));
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(0);
    auto* cardWidget = new QWidget(this);
    card_ = new QVBoxLayout(cardWidget);
    card_->setContentsMargins(0, 0, 0, 0);
    card_->setSpacing(0);
    outer->addWidget(cardWidget);
    banner_ = buildBanner();
    card_->addWidget(banner_);
    row_ = buildRow();
    card_->addWidget(row_, 0, Qt::AlignHCenter);
    panelArea_ = new QWidget(cardWidget);
    auto* panelLayout = new QVBoxLayout(panelArea_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    card_->addWidget(panelArea_, 0, Qt::AlignHCenter);
    panelArea_->hide();
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), this);
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (selectedTab_ && showRecordButton(*selectedTab_)) record();
    });

    connect(services_.state, &AppState::screenPermissionStaleChanged, this, &FloatingBarView::refresh);
    connect(services_.state, &AppState::hasScreenRecordingPermissionChanged, this, &FloatingBarView::refresh);
    connect(services_.state, &AppState::phaseChanged, this, [this] {
        if (services_.state->phase().kind == AppPhase::Kind::setup) setSelectedTab(std::nullopt);
    });
    // The coordinator's notice also comes with every level and time tick: only cheap comparisons here.
    connect(&coordinator, &RecordingCoordinator::changed, this, [this] {
        // Until the services are set up, the restored camera is not a choice made here.
        const std::optional<std::string>& camera = services_.coordinator->settings().selectedCameraDeviceID;
        if (prepared_ && camera != lastCameraID_) {
            lastCameraID_ = camera;
            handleCameraChange(camera);
        }
        refreshRow();
    });
    connect(&coordinator.audioService(), &AudioService::selectedInputChanged, this, [this] {
        const auto& input = services_.coordinator->audioService().selectedInput();
        const std::optional<std::string> id = input ? std::optional<std::string>(input->name) : std::nullopt;
        if (id == lastMicrophoneID_) return;
        lastMicrophoneID_ = id;
        handleMicChange();
    });
    connect(&coordinator.cameraService(), &CameraService::availableCamerasChanged, this, &FloatingBarView::refreshRow);
    refresh();

    if (countdown_) {
        lastCameraID_ = coordinator.settings().selectedCameraDeviceID;
        prepared_ = true;
    } else {
        appear();
    }
}

FloatingBarView::~FloatingBarView() {
    if (!countdown_ && services_.coordinator) services_.coordinator->audioService().stopLevelMonitoring();
}

TimerSource& FloatingBarView::timers() { return services_.timers ? *services_.timers : QtTimerSource::shared(); }

void FloatingBarView::track(AnalyticsEvent event, AnalyticsProperties properties) {
    if (services_.track) services_.track(event, properties);
}

QCoro::Task<void> FloatingBarView::appear() {
    const std::weak_ptr<int> alive = alive_;
    try {
        co_await services_.coordinator->initializeServices();
    } catch (const std::exception& error) {
        log("[RC] Preparing the recording services failed: ", error.what());
    }
    if (alive.expired()) co_return;
    const auto& input = services_.coordinator->audioService().selectedInput();
    lastMicrophoneID_ = input ? std::optional<std::string>(input->name) : std::nullopt;
    handleMicChange();
    // A camera restored from the saved settings starts its preview as a chosen one does.
    lastCameraID_ = services_.coordinator->settings().selectedCameraDeviceID;
    if (lastCameraID_) handleCameraChange(lastCameraID_);
    refreshRow();
    prepared_ = true;
    emit prepared();
}

QWidget* FloatingBarView::buildBanner() {
    auto* banner = new QWidget(this);
    auto* column = new QVBoxLayout(banner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* line = new QWidget(banner);
    line->setFixedWidth(kPanelWidth);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(6);
    auto* icon = new QLabel(line);
    icon->setPixmap(QPixmap());
    icon->setFixedSize(14, 14);
    icon->setObjectName(QStringLiteral("bannerIcon"));
    {
        QPixmap pixmap(28, 28);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        bar::drawSymbol(p, QRectF(0, 0, 14, 14), QStringLiteral("exclamationmark.triangle.fill"), 11, bar::orange());
        p.end();
        icon->setPixmap(pixmap);
    }
    row->addWidget(icon);
    // X11 asks for no screen permission: the Linux reading of an outdated grant is a display that
    // stopped listing its screens.
    auto* text = new QLabel(line);
    text->setTextFormat(Qt::RichText);
    text->setText(QStringLiteral("Screen Recording stopped working. <b>Check that the display is still "
                                 "connected</b>, then restart %1 if the desktop session was restarted.")
                      .arg(QStringLiteral("Zelvo")));
    text->setFont(controls::captionFont());
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, bar::white(0.85));
    text->setPalette(palette);
    row->addWidget(text);
    row->addStretch();
    if (services_.openScreenRecordingSettings) {
        auto* open = new QPushButton(QStringLiteral("Open Settings"), line);
        open->setFlat(true);
        open->setFont(controls::systemFont(10, QFont::DemiBold));
        QPalette buttonPalette = open->palette();
        buttonPalette.setColor(QPalette::ButtonText, bar::orange());
        open->setPalette(buttonPalette);
        open->setCursor(Qt::PointingHandCursor);
        connect(open, &QPushButton::clicked, this, [this] { services_.openScreenRecordingSettings(); });
        row->addWidget(open);
    }
    column->addWidget(line);
    column->addWidget(horizontalDivider(banner));
    return banner;
}

QWidget* FloatingBarView::buildRow() {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    auto* holder = new QWidget(this);
    holder->setMinimumHeight(62);
    new WindowDragHandle(holder);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    closeButton_ = new CloseButton(holder);
    connect(closeButton_, &QToolButton::clicked, this, [this] {
        if (services_.hideMainWindow) services_.hideMainWindow();
    });
    row->addSpacing(12);
    row->addWidget(closeButton_);
    row->addSpacing(8);

    auto* tabs = new QHBoxLayout();
    tabs->setSpacing(2);
    for (std::size_t i = 0; i < std::size(kTabRows); ++i) {
        const TabRow& tabRow = kTabRows[i];
        auto* button = new SourceTabButton(QString::fromLatin1(tabRow.symbol),
                                           QString::fromLatin1(rawValue(tabRow.tab).data()), holder);
        tabs_[i] = button;
        const SourceTab tab = tabRow.tab;
        connect(button, &QAbstractButton::clicked, this, [this, tab] { clickTab(tab); });
        tabs->addWidget(button);
    }
    tabs_[1]->setEnabled(static_cast<bool>(services_.launchWindowPicker));
    tabs_[2]->setEnabled(static_cast<bool>(services_.launchRegionSelector));
    row->addLayout(tabs);
    row->addWidget(separator(10, holder));

    cameraChip_ = new StatusChip(QStringLiteral("video.slash.fill"), QStringLiteral("Camera"), 11, holder);
    cameraMenu_ = new QMenu(QStringLiteral("Camera"), cameraChip_);
    cameraMenu_->setAccessibleName(cameraMenu_->title());
    cameraChip_->setMenu(cameraMenu_);
    connect(cameraMenu_, &QMenu::aboutToShow, this, &FloatingBarView::fillCameraMenu);
    row->addWidget(cameraChip_);
    row->addWidget(separator(8, holder));

    microphoneChip_ = new StatusChip(QStringLiteral("mic.slash.fill"), QStringLiteral("No mic"), 11, holder);
    microphoneMenu_ = new QMenu(QStringLiteral("Microphone"), microphoneChip_);
    microphoneMenu_->setAccessibleName(microphoneMenu_->title());
    microphoneChip_->setMenu(microphoneMenu_);
    connect(microphoneMenu_, &QMenu::aboutToShow, this, &FloatingBarView::fillMicrophoneMenu);
    micChipModel_ = new MicChip(coordinator.audioService(), *microphoneChip_);
    row->addWidget(microphoneChip_);
    row->addWidget(separator(8, holder));

    systemAudioChip_ = new StatusChip(QStringLiteral("speaker.slash.fill"), QStringLiteral("No system audio"), 22, holder);
    systemAudioMenu_ = new QMenu(QStringLiteral("System Audio"), systemAudioChip_);
    systemAudioMenu_->setAccessibleName(systemAudioMenu_->title());
    systemAudioChip_->setMenu(systemAudioMenu_);
    connect(systemAudioMenu_, &QMenu::aboutToShow, this, &FloatingBarView::fillSystemAudioMenu);
    row->addWidget(systemAudioChip_);
    row->addWidget(separator(8, holder));

    modeToggle_ = new RecordingModeToggle(coordinator, services_.track, holder);
    row->addWidget(modeToggle_);
    row->addWidget(separator(8, holder));

    permissionChip_ = new PermissionChip(holder);
    connect(permissionChip_, &QToolButton::clicked, this, [this] {
        if (services_.showPermissionsPopover) services_.showPermissionsPopover(permissionChip_);
        track(AnalyticsEvent::permissionWarningOpened, {{"stale", services_.state->screenPermissionStale()}});
    });
    row->addWidget(permissionChip_);
    permissionSeparator_ = separator(8, holder);
    row->addWidget(permissionSeparator_);

    settingsButton_ = new SettingsButton(holder);
    settingsMenu_ = new QMenu(QStringLiteral("Settings"), settingsButton_);
    settingsMenu_->setAccessibleName(settingsMenu_->title());
    settingsMenu_->setToolTipsVisible(true);
    settingsButton_->setMenu(settingsMenu_);
    connect(settingsMenu_, &QMenu::aboutToShow, this, &FloatingBarView::fillSettingsMenu);
    row->addWidget(settingsButton_);
    row->addSpacing(12);

    return holder;
}

SourceTabButton* FloatingBarView::tabButton(SourceTab tab) const {
    for (std::size_t i = 0; i < std::size(kTabRows); ++i)
        if (kTabRows[i].tab == tab) return tabs_[i];
    return nullptr;
}

void FloatingBarView::refresh() {
    banner_->setVisible(services_.state->screenPermissionStale());
    const bool missing = !services_.state->hasScreenRecordingPermission();
    permissionChip_->setVisible(missing);
    permissionSeparator_->setVisible(missing);
    refreshRow();
}

void FloatingBarView::refreshRow() {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    const ScreenSourceKind kind = coordinator.sourceMode();
    tabButton(SourceTab::display)->setSelected(selectedTab_ == SourceTab::display);
    tabButton(SourceTab::window)->setSelected(kind == ScreenSourceKind::window);
    tabButton(SourceTab::area)->setSelected(kind == ScreenSourceKind::customRegion);
    tabButton(SourceTab::device)->setSelected(selectedTab_ == SourceTab::device);
    tabButton(SourceTab::importVideo)->setSelected(selectedTab_ == SourceTab::importVideo);
    const auto& camera = coordinator.settings().selectedCameraDeviceID;
    cameraChip_->setSymbol(camera ? QStringLiteral("video.fill") : QStringLiteral("video.slash.fill"));
    cameraChip_->setActive(camera.has_value());
    cameraChip_->setLabel(QString::fromStdString(cameraLabel(camera, coordinator.cameraService().availableCameras())));
    const bool systemAudio = coordinator.settings().systemAudioMode != SystemAudioMode::none;
    systemAudioChip_->setSymbol(systemAudio ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill"));
    systemAudioChip_->setLabel(systemAudio ? QStringLiteral("System audio") : QStringLiteral("No system audio"));
    systemAudioChip_->setActive(systemAudio);
    auto* close = static_cast<CloseButton*>(closeButton_);
    if (close->bright != selectedTab_.has_value()) {
        close->bright = selectedTab_.has_value();
        close->update();
    }
}

void FloatingBarView::rebuildMenus() {
    fillCameraMenu();
    fillMicrophoneMenu();
    fillSystemAudioMenu();
    fillSettingsMenu();
}

namespace {

// Fills `menu` from its table; each action runs `chosen` with its item.
void fillMenu(QMenu& menu, const std::vector<MenuItem>& items, QObject* context,
              const std::function<void(const MenuItem&)>& chosen) {
    menu.clear();
    for (const MenuItem& item : items) {
        if (item.kind == MenuItemKind::divider) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.title));
        if (!item.symbol.empty())
            action->setIcon(bar::symbolPixmap(QString::fromStdString(item.symbol), 12,
                                              menu.palette().color(QPalette::WindowText)));
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        QObject::connect(action, &QAction::triggered, context, [chosen, item] { chosen(item); });
    }
}

}  // namespace

void FloatingBarView::fillCameraMenu() {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    fillMenu(*cameraMenu_, cameraMenuItems(coordinator.cameraService().availableCameras()), this,
             [this](const MenuItem& item) {
                 if (item.command == MenuCommand::noCamera) {
                     services_.coordinator->setSelectedCameraDeviceID(std::nullopt);
                     track(AnalyticsEvent::cameraSelected, {{"device", std::string("none")}});
                 } else {
                     services_.coordinator->setSelectedCameraDeviceID(item.id);
                     track(AnalyticsEvent::cameraSelected, {{"device", item.title}});
                 }
             });
}

void FloatingBarView::fillMicrophoneMenu() {
    AudioService& audio = services_.coordinator->audioService();
    const std::optional<std::string> chosen =
        audio.selectedInput() ? std::optional<std::string>(audio.selectedInput()->name) : std::nullopt;
    fillMenu(*microphoneMenu_, microphoneMenuItems(audio.availableInputs(), chosen), this, [this](const MenuItem& item) {
        AudioService& service = services_.coordinator->audioService();
        switch (item.command) {
            case MenuCommand::requestMicrophone:
                requestMicrophone();
                return;
            case MenuCommand::noMicrophone:
                service.setSelectedInput(std::nullopt);
                track(AnalyticsEvent::micSelected, {{"device", std::string("none")}});
                return;
            default: {
                const auto& inputs = service.availableInputs();
                const auto found = std::find_if(inputs.begin(), inputs.end(),
                                                [&](const AudioSource& s) { return s.name == item.id; });
                if (found == inputs.end()) return;
                service.setSelectedInput(*found);
                track(AnalyticsEvent::micSelected, {{"device", item.title}});
            }
        }
    });
}

void FloatingBarView::fillSystemAudioMenu() {
    fillMenu(*systemAudioMenu_, systemAudioMenuItems(services_.coordinator->settings().systemAudioMode), this,
             [this](const MenuItem& item) {
                 const std::optional<SystemAudioMode> mode = systemAudioModeFromRaw(item.id);
                 if (!mode) return;
                 services_.coordinator->setSystemAudioMode(*mode);
                 track(AnalyticsEvent::systemAudioModeChanged, {{"mode", item.id}});
             });
}

void FloatingBarView::fillSettingsMenu() {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    const RecordingSettings& settings = coordinator.settings();
    QMenu& menu = *settingsMenu_;
    menu.clear();
    if (services_.programMenus) {
        const std::vector<QMenu*> programMenus = services_.programMenus();
        for (QMenu* programMenu : programMenus) menu.addMenu(programMenu);
        if (!programMenus.empty()) menu.addSeparator();
    }
    QMenu* countdown = menu.addMenu(QStringLiteral("Countdown"));
    countdown->setAccessibleName(countdown->title());
    for (const CountdownChoice& choice : kCountdownChoices) {
        QAction* action = countdown->addAction(QString::fromUtf8(choice.title.data(), qsizetype(choice.title.size())));
        action->setCheckable(true);
        action->setChecked(settings.countdownSeconds == choice.seconds);
        const int seconds = choice.seconds;
        connect(action, &QAction::triggered, this, [this, seconds] { services_.coordinator->setCountdownSeconds(seconds); });
    }
    const auto toggle = [&](const char* title, bool value, std::function<void(bool)> set) {
        QAction* action = menu.addAction(QString::fromUtf8(title));
        action->setCheckable(true);
        action->setChecked(value);
        connect(action, &QAction::toggled, this, [set = std::move(set)](bool on) { set(on); });
        return action;
    };
    DesktopRecordingCoordinator* c = &coordinator;
    toggle("Capture Cursor", settings.isCapturingCursor, [c](bool on) { c->setIsCapturingCursor(on); });
    toggle("Highlight Recorded Area", settings.highlightRecordedArea, [c](bool on) { c->setHighlightRecordedArea(on); });
    menu.addSeparator();
    toggle("Hide Desktop Icons in Recording", settings.hideDesktopIcons, [c](bool on) { c->setHideDesktopIcons(on); });
    toggle("Hide Tray Icon While Recording", settings.hideTrayIconWhileRecording,
           [c](bool on) { c->setHideTrayIconWhileRecording(on); });
    menu.addSeparator();
    toggle("Open Quick Share After Recording", settings.openShareAfterRecording,
           [c](bool on) { c->setOpenShareAfterRecording(on); });
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("Edit Instant Default Layout\u2026")), &QAction::triggered, this,
            &FloatingBarView::openInstantDefaultEditor);
    menu.addSeparator();
    UserDefaults& defaults = *services_.defaults;
    toggle("Show Tray Icon", defaults.boolValue(kShowTrayIconKey, true), [this](bool on) {
        services_.defaults->setBool(kShowTrayIconKey, on);
        track(AnalyticsEvent::menuBarIconToggled, {{"enabled", on}});
    });
    menu.addSeparator();
    QAction* demo = toggle("Show Recording UI to Other Recorders (Demo)", defaults.boolValue(kDemoKey, false),
                           [this](bool on) {
                               services_.defaults->setBool(kDemoKey, on);
                               if (services_.applyDemoSharing) services_.applyDemoSharing(on);
                               track(AnalyticsEvent::demoShowRecordingUIToggled, {{"enabled", on}});
                           });
    demo->setToolTip(QStringLiteral(
        "Makes Zelvo's own record bar & overlays visible to OTHER screen recorders so you can film a demo. Turn OFF "
        "for normal use, or they'll appear inside Zelvo's own recordings."));
    menu.addSeparator();
    QAction* version = menu.addAction(QString::fromStdString(
        settingsVersionLine(services_.shortVersion, services_.build, buildTimestamp(services_.executable))));
    version->setEnabled(false);
}

void FloatingBarView::openInstantDefaultEditor() {
    // The bar's mode comes back when the editor is left, by Cancel or by Save Default.
    services_.state->openInstantDefaultEditor(AppPhase::setup());
}

QCoro::Task<void> FloatingBarView::requestMicrophone() {
    const std::weak_ptr<int> alive = alive_;
    AudioService& audio = services_.coordinator->audioService();
    // The sound server asks no permission: access is whether its inputs can be opened.
    const bool granted = co_await audio.ensureMicPermission();
    if (alive.expired()) co_return;
    log("[UI] Mic requestAccess returned: ", granted ? "granted" : "denied");
    if (granted) {
        co_await services_.coordinator->audioService().requestPermissionAndDiscover();
    } else if (services_.openMicrophoneSettings) {
        services_.openMicrophoneSettings();
    }
}

void FloatingBarView::clickTab(SourceTab tab) {
    switch (tab) {
        case SourceTab::window:
            launchWindowPicker();
            break;
        case SourceTab::area:
            launchRegionSelector();
            break;
        default:
            setSelectedTab(selectedTab_ == tab ? std::nullopt : std::optional<SourceTab>(tab));
            break;
    }
    track(AnalyticsEvent::sourceSelected, {{"type", std::string(rowOf(tab).eventType)}});
}

void FloatingBarView::setSelectedTab(std::optional<SourceTab> tab) {
    if (tab == selectedTab_) return;
    selectedTab_ = tab;
    syncSourceMode();
    buildPanel();
    refreshRow();
    if (keeper_) keeper_->setRevision(selectedTab_ ? 1 : 0);
}

void FloatingBarView::buildPanel() {
    if (panel_) {
        panel_->hide();
        panel_->deleteLater();
        panel_ = nullptr;
    }
    recordButton_ = nullptr;
    auto* layout = static_cast<QVBoxLayout*>(panelArea_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    if (!selectedTab_ || *selectedTab_ == SourceTab::window || *selectedTab_ == SourceTab::area) {
        panelArea_->hide();
    } else {
        const SourceTab tab = *selectedTab_;
        layout->addWidget(horizontalDivider(panelArea_));
        auto* holder = new QWidget(panelArea_);
        holder->setFixedSize(kPanelWidth, panelHeight(tab));
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (tab == SourceTab::display)
            panel_ = new DisplaySelectionView(services_, holder);
        else if (tab == SourceTab::device)
            panel_ = new DeviceSelectionView(services_, holder);
        else
            panel_ = new ImportVideoSelectionView(services_, holder);
        column->addWidget(panel_, 1);
        auto* buttonRow = new QWidget(holder);
        auto* buttonLayout = new QVBoxLayout(buttonRow);
        buttonLayout->setContentsMargins(16, 20, 16, 10);
        buttonLayout->setSpacing(0);
        auto* button = new RecordButton(buttonRow);
        button->importing = tab == SourceTab::importVideo;
        button->setText(tab == SourceTab::importVideo ? QStringLiteral("Use This Video") : QStringLiteral("Start Recording"));
        button->setToolTip(QStringLiteral("Ctrl+Shift+R"));
        connect(button, &QPushButton::clicked, this, &FloatingBarView::record);
        buttonLayout->addWidget(button);
        recordButton_ = button;
        column->addWidget(horizontalDivider(holder));
        column->addWidget(buttonRow);
        const auto showButton = [this, buttonRow, tab] { buttonRow->setVisible(showRecordButton(tab)); };
        showButton();
        connect(services_.coordinator, &RecordingCoordinator::changed, buttonRow, showButton);
        layout->addWidget(holder);
        panelArea_->show();
    }
    // The bar takes its new size at once; its resize brings the window along (see resizeEvent).
    adjustSize();
}

bool FloatingBarView::showRecordButton(SourceTab tab) const {
    return tab != SourceTab::importVideo || services_.coordinator->importedVideoURL().has_value();
}

void FloatingBarView::syncSourceMode() {
    if (!selectedTab_) return;
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    switch (*selectedTab_) {
        case SourceTab::display:
            coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::FullDisplay{}});
            break;
        case SourceTab::device:
            if (const auto& device = coordinator.deviceService().selectedDevice())
                coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::Device{*device}});
            break;
        case SourceTab::importVideo:
            if (const auto& movie = coordinator.importedVideoURL())
                coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::ImportedVideo{movie->string()}});
            break;
        default:
            break;
    }
}

void FloatingBarView::record() {
    track(AnalyticsEvent::recordingStarted);
    syncSourceMode();
    beginRecordingForCurrentSource();
}

void FloatingBarView::beginRecordingForCurrentSource() {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    const ScreenSourceKind kind = coordinator.sourceMode();
    const bool deviceOrMovie = kind == ScreenSourceKind::device || kind == ScreenSourceKind::importedVideo;
    if (coordinator.recordingMode() == RecordingMode::instant && !deviceOrMovie &&
        !services_.defaults->boolValue(kInstantDefaultKey, false)) {
        services_.state->setInstantSetupEditingDefault(false);
        track(AnalyticsEvent::instantSetupOpened);
        services_.state->setPhase(AppPhase::instantSetup());
        return;
    }
    if (deviceOrMovie) {
        services_.state->startRecording();
        return;
    }
    checkPermissionAndStart();
}

QCoro::Task<void> FloatingBarView::checkPermissionAndStart() {
    const std::weak_ptr<int> alive = alive_;
    AppState* state = services_.state;
    ScreenCaptureService& screen = services_.coordinator->screenService();
    co_await screen.requestPermission();
    if (alive.expired()) co_return;
    if (screen.isAuthorized() && state->phase().kind == AppPhase::Kind::setup) state->startRecording();
}

void FloatingBarView::applyRegion(const Rect& region) {
    DesktopRecordingCoordinator& coordinator = *services_.coordinator;
    const std::optional<CaptureDisplay> display = displayForRegion(region, coordinator.screenService().availableDisplays());
    if (!display) return;
    coordinator.setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::CustomRegion{*display, region}});
    setSelectedTab(std::nullopt);
    positionBarAboveRect(region);
}

void FloatingBarView::positionBarAboveRect(const Rect& target) {
    QWidget* bar = window();
    if (!bar->isVisible()) return;
    const QRect frame = bar->frameGeometry();
    const std::optional<Point> origin =
        barOriginAboveRect(target, Size{double(frame.width()), double(frame.height())}, desktopScreens());
    if (origin) bar->move(static_cast<int>(origin->x), static_cast<int>(origin->y));
}

void FloatingBarView::handleLaunchRequest(SourceTab tab, std::optional<std::chrono::system_clock::time_point> sent) {
    if (services_.state->phase().kind != AppPhase::Kind::setup) return;
    const auto now = services_.now ? services_.now() : std::chrono::system_clock::now();
    if (!isFreshLaunchRequest(sent, now)) return;
    if (tab == SourceTab::window) launchWindowPicker();
    if (tab == SourceTab::area) launchRegionSelector();
}

QCoro::Task<void> FloatingBarView::launchWindowPicker() {
    if (!services_.launchWindowPicker) co_return;
    const std::weak_ptr<int> alive = alive_;
    ScreenCaptureService& screen = services_.coordinator->screenService();
    // The picker opens whatever the answer: without access it simply offers no windows.
    co_await screen.requestPermission();
    if (alive.expired()) co_return;
    const QPointer<FloatingBarView> self(this);
    services_.launchWindowPicker(screen.windowInfos(), [self](std::optional<CaptureWindow> window, bool start) {
        if (!self || !window) return;
        self->services_.coordinator->setScreenSourceMode(ScreenSourceMode{ScreenSourceMode::Window{*window}});
        self->setSelectedTab(std::nullopt);
        self->positionBarAboveRect(window->frame);
        if (start) self->beginRecordingForCurrentSource();
    });
}

QCoro::Task<void> FloatingBarView::launchRegionSelector() {
    if (!services_.launchRegionSelector) co_return;
    const std::weak_ptr<int> alive = alive_;
    co_await services_.coordinator->screenService().requestPermission();
    if (alive.expired()) co_return;
    const QPointer<FloatingBarView> self(this);
    services_.launchRegionSelector([self](std::optional<Rect> region, bool start) {
        if (!self || !region) return;
        self->applyRegion(*region);
        self->setSelectedTab(std::nullopt);
        if (start && self->services_.coordinator->sourceMode() == ScreenSourceKind::customRegion)
            self->beginRecordingForCurrentSource();
    });
}

void FloatingBarView::handleCameraChange(std::optional<std::string> deviceID) {
    CameraService& camera = services_.coordinator->cameraService();
    const auto& cameras = camera.availableCameras();
    const bool listed = deviceID && std::any_of(cameras.begin(), cameras.end(), [&](const VideoDevice& d) {
                            return d.uniqueID == *deviceID;
                        });
    if (listed) {
        startCameraPreview(*deviceID);
        return;
    }
    bubbleDelay_.reset();
    camera.stopPreview();
    if (services_.cameraBubble) services_.cameraBubble(false);
}

QCoro::Task<void> FloatingBarView::startCameraPreview(std::string deviceID) {
    const std::weak_ptr<int> alive = alive_;
    CameraService& camera = services_.coordinator->cameraService();
    const auto& cameras = camera.availableCameras();
    const auto device = std::find_if(cameras.begin(), cameras.end(),
                                     [&](const VideoDevice& d) { return d.uniqueID == deviceID; });
    if (device == cameras.end()) co_return;
    const VideoDevice chosen = *device;
    std::optional<std::string> failure;
    try {
        co_await camera.startPreview(chosen);
    } catch (const Error& error) {
        failure = error.description();
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (alive.expired()) co_return;
    if (failure) {
        log("[FloatingBar] Camera preview failed: ", *failure);
        services_.state->setErrorMessage(*failure);
        services_.coordinator->setSelectedCameraDeviceID(std::nullopt);
        co_return;
    }
    bubbleDelay_ = timers().start(std::chrono::milliseconds(250), TimerRepeat::once, [this] {
        bubbleDelay_.reset();
        if (services_.cameraBubble) services_.cameraBubble(true);
    });
}

void FloatingBarView::handleMicChange() {
    AudioService& audio = services_.coordinator->audioService();
    if (audio.selectedInput())
        audio.startLevelMonitoring();
    else
        audio.stopLevelMonitoring();
}

void FloatingBarView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The host window hugs the bar.
    if (!isWindow()) fitHostKeepingItsCentre();
    if (!keeper_ && window() && window()->isWindow()) {
        keeper_ = new EnsureWindowOnScreen(*window(), timers());
        keeper_->setParent(this);
    }
}

void FloatingBarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The panel opening or closing changes the bar's size: its window follows, and stays centred on
    // its place on the screen by moving half the change in width.
    const QSize old = event->oldSize();
    const bool widthChanged = isVisible() && old.isValid() && old.width() != width();
    if (!isWindow()) {
        if (isVisible())
            fitWindowToContent(*this);
        else
            fitHostKeepingItsCentre();
    }
    if (widthChanged) window()->move(window()->pos() + QPoint(centreKeepingShift(old.width(), width()), 0));
}

void FloatingBarView::fitHostKeepingItsCentre() {
    // Where the bar takes the place of what a shown window held (the sign-in card), it opens
    // centred where that was.
    QWidget* host = window();
    const bool placed = host->isVisible() && host->windowHandle() && host->windowHandle()->isExposed();
    const QPoint centre = host->frameGeometry().center();
    fitWindowToContent(*this);
    if (!placed || host->frameGeometry().center() == centre) return;
    QRect frame = host->frameGeometry();
    frame.moveCenter(centre);
    host->move(frame.topLeft());
}

void FloatingBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bar::paintFloatingCard(p, QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

}  // namespace zelvo
