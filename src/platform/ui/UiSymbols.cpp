#include "platform/ui/UiSymbols.h"

#include "platform/core/Log.h"
#include "platform/image/SymbolGlyphs.h"

#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>

#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace zelvo {
namespace {

// Design name to the Material Icons ligature drawn for it.
const std::map<QString, QString>& glyphTable() {
    static const std::map<QString, QString> table{
        {"arrow.uturn.backward", "undo"},
        {"arrow.uturn.forward", "redo"},
        {"trash", "delete_outline"},
        {"square.and.arrow.up", "ios_share"},
        {"xmark.circle.fill", "cancel"},
        {"chevron.down", "expand_more"},
        {"rectangle.3.group.fill", "dashboard"},
        {"display", "desktop_windows"},
        {"speaker.wave.2.fill", "volume_up"},
        {"text.alignleft", "format_align_left"},
        {"captions.bubble.fill", "closed_caption"},
        {"text.word.spacing", "space_bar"},
        {"keyboard.fill", "keyboard"},
        {"cursorarrow.motionlines", "mouse"},
        {"hand.tap", "touch_app"},
        {"gearshape", "settings"},
        {"menubar.rectangle", "web_asset"},
        {"timer", "timer"},
        {"rectangle.dashed", "crop_free"},
        {"sparkle", "auto_awesome"},
        {"tag", "local_offer"},
        {"tag.slash", "label_off"},
        {"clipboard", "content_paste"},
        {"folder", "folder"},
        {"checkmark.seal", "check_circle"},
        {"lightbulb", "lightbulb"},
        {"doc.richtext", "article"},
        {"graduationcap", "school"},
        {"play.rectangle", "slideshow"},
        {"arrow.triangle.2.circlepath", "sync"},
        {"ladybug", "bug_report"},
        {"person.2", "people"},
        {"checkmark.circle.fill", "check_circle"},
        {"checkmark", "check"},
        {"xmark", "close"},
        {"hand.draw.fill", "pan_tool"},
        {"play.fill", "play_arrow"},
        {"pause.fill", "pause"},
        {"speaker.slash.fill", "volume_off"},
        {"exclamationmark.triangle.fill", "warning"},
        {"square.and.arrow.down", "file_download"},
        {"doc.on.doc", "content_copy"},
        {"slider.horizontal.3", "tune"},
        {"arrow.counterclockwise", "replay"},
        {"rectangle.on.rectangle", "filter_none"},
        {"person.crop.circle", "account_circle"},
        {"arrow.up.left.and.arrow.down.right", "open_in_full"},
        {"photo.badge.plus", "add_photo_alternate"},
        // The recording bars.
        {"macwindow", "web_asset"},
        {"iphone", "smartphone"},
        {"ipad", "tablet_mac"},
        {"square.and.arrow.down.on.square", "move_to_inbox"},
        {"video", "videocam"},
        {"video.fill", "videocam"},
        {"video.slash.fill", "videocam_off"},
        {"mic.slash.fill", "mic_off"},
        {"gearshape.fill", "settings"},
        {"bolt.fill", "bolt"},
        {"movieclapper.fill", "movie"},
        {"film", "local_movies"},
        {"film.fill", "local_movies"},
        {"trash.fill", "delete"},
        {"pencil.tip", "edit"},
        {"pencil.circle.fill", "edit"},
        {"stop.fill", "stop"},
        {"iphone.and.arrow.forward", "phonelink"},
        {"arrow.left.and.right.righttriangle.left.righttriangle.right.fill", "flip"},
        {"cursorarrow.click.2", "ads_click"},
        {"grid", "grid_on"},
        {"lock", "lock"},
        {"lock.open", "lock_open"},
        // The layer, camera and cursor inspectors.
        {"lock.fill", "lock"},
        {"minus.circle", "remove_circle_outline"},
        {"minus.circle.fill", "remove_circle"},
        {"camera.slash", "videocam_off"},
        {"square.fill", "square"},
        {"rectangle.fill", "rectangle"},
        {"star.fill", "star"},
        {"drop.fill", "water_drop"},
        {"archivebox.fill", "inventory_2"},
        {"questionmark", "question_mark"},
        {"photo", "photo"},
        // The background, brand and settings panels.
        {"sparkles", "auto_awesome"},
        {"checkmark.circle", "check_circle_outline"},
        {"chevron.up.chevron.down", "unfold_more"},
        // The layouts, opening-slide, audio and keyboard panels.
        {"person.fill", "person"},
        {"pip.fill", "picture_in_picture"},
        {"rectangle.3.group", "space_dashboard"},
        {"photo.tv", "tv"},
        {"rectangle.arrowtriangle.2.outward", "settings_overscan"},
        {"text.aligncenter", "format_align_center"},
        {"text.alignright", "format_align_right"},
        {"mic", "mic_none"},
        {"speaker", "volume_mute"},
        {"speaker.wave.2", "volume_up"},
        {"speaker.wave.3", "volume_up"},
        {"music.note", "music_note"},
        // The touch panel's gesture kinds and directions.
        {"hand.tap.fill", "touch_app"},
        {"hand.point.up.left.fill", "pan_tool_alt"},
        {"hand.draw", "gesture"},
        {"arrow.clockwise", "refresh"},
        {"arrow.down.right.and.arrow.up.left", "close_fullscreen"},
        {"arrow.up.and.down.and.arrow.left.and.right", "open_with"},
        {"arrow.right.circle.fill", "arrow_circle_right"},
        {"arrow.up", "arrow_upward"},
        {"arrow.down", "arrow_downward"},
        {"arrow.left", "arrow_back"},
        {"arrow.right", "arrow_forward"},
    };
    return table;
}

void logOnce(const QString& what) {
    static std::mutex mutex;
    static std::set<QString> logged;
    const std::lock_guard lock(mutex);
    if (logged.insert(what).second) log("[Symbols] ", what.toStdString());
}

}  // namespace

bool hasUiSymbol(const QString& name) { return hasSymbol(name.toStdString()) || glyphTable().contains(name); }

QPixmap uiSymbolPixmap(const QString& name, double points, const QColor& color, qreal devicePixelRatio) {
    if (hasSymbol(name.toStdString())) return symbolPixmap(name, points, color, devicePixelRatio);
    const double side = std::ceil(points * 1.3);
    QPixmap pixmap(QSize(int(side * devicePixelRatio), int(side * devicePixelRatio)));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    const auto found = glyphTable().find(name);
    if (found == glyphTable().end()) {
        logOnce("No symbol named " + name);
        return pixmap;
    }
    static const QString family = QStringLiteral("Material Icons");
    if (!QFontDatabase::hasFamily(family)) {
        logOnce("The Material Icons font is missing; symbols stay empty");
        return pixmap;
    }
    QFont font(family);
    font.setPixelSize(std::max(1, int(std::lround(points * 1.2))));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, found->second);
    return pixmap;
}

}  // namespace zelvo
