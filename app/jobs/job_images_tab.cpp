/*
 * Lets a user attach up to five photos to a job, view them as square tiles and remove them, while
 * the photo files on disk stay in step with the edit. A new photo, picked or taken by webcam, is
 * saved first and its path then joins m_references. Changes to that list go through refresh(),
 * which rebuilds the tiles and starts loading pictures not yet in the m_pictures cache; each
 * result comes back through showPicture(). File deletion is held back: an edit ends with either
 * commitChanges(), which deletes the removed photos, or discardChanges(), which deletes the added
 * ones.
 */
#include "jobs/job_images_tab.h"

#include "jobs/job_photo_files.h"
#include "jobs/webcam_capture_screen.h"
#include "platform/app_error.h"
#include "platform/background_task.h"
#include "platform/cloud_storage_site.h"
#include "platform/console.h"
#include "platform/image_picker.h"
#include "ui/icons.h"
#include "ui/message_bar.h"
#include "ui/navigator.h"
#include "ui/show_dialog.h"
#include "ui/theme.h"

#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace larkmend::jobs {

namespace {

constexpr int kMaxTileSize = 150;
constexpr int kTileGap = 8;
constexpr int kRemoveButtonSize = 24;
// Pictures are kept at a size that stays sharp on a tile at twice the pixel density.
constexpr int kThumbnailSize = 2 * kMaxTileSize;

// The values are dialog result codes. QDialog::Rejected is 0, so counting from 1 keeps a dismissed
// dialog from matching either choice.
enum SourceChoice { FromLocalPc = 1, FromWebcam = 2 };

// Shrinks until the shorter side is 300, because a tile crops to a square and needs that side in
// full: 4000 x 3000 becomes 400 x 300. A null image passes through unchanged, which
// decodePicture() relies on to recognise a broken picture.
QImage thumbnail(const QImage& image)
{
    if (image.isNull() || (image.width() <= kThumbnailSize && image.height() <= kThumbnailSize))
        return image;
    return image.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
}

// A click ends the dialog with the given choice as its result code, which pickJobImage() compares
// with SourceChoice.
QPushButton* sourceEntry(QDialog* dialog, ui::Glyph glyph, const QString& text, int choice)
{
    auto* entry = new QPushButton(ui::glyphIcon(glyph, ui::Theme::primary), text, dialog);
    entry->setProperty("variant", QStringLiteral("text"));
    entry->setIconSize(QSize(22, 22));
    entry->setStyleSheet(QStringLiteral("text-align: left; padding: 10px 12px;"));
    QObject::connect(entry, &QPushButton::clicked, dialog, [dialog, choice] { dialog->done(choice); });
    return entry;
}

QDialog* buildSourceDialog(QWidget* parent)
{
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("imageSourceDialog"));
    dialog->setWindowTitle(QStringLiteral("Select Image Source"));
    dialog->setMinimumWidth(320);
    auto* title = new QLabel(QStringLiteral("Select Image Source"), dialog);
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.25);
    title->setFont(font);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(sourceEntry(dialog, ui::Glyph::Computer, QStringLiteral("Pick from Local PC"), FromLocalPc));
    layout->addWidget(sourceEntry(dialog, ui::Glyph::Videocam, QStringLiteral("Pick from WebCam"), FromWebcam));
    return dialog;
}

} // namespace

// One photo: the picture cut to the square, or an icon for one that is loading, broken or not fetched; a red
// remove button in the top corner.
class ImageTile : public QWidget {
public:
    using State = JobImagesTab::Picture::State;

    ImageTile(const QString& reference, State state, QImage image, QWidget* parent)
        : QWidget(parent)
        , m_state(state)
        , m_image(std::move(image))
        , m_remove(new QToolButton(this))
    {
        setObjectName(QStringLiteral("imageTile"));
        setToolTip(reference);
        setProperty("reference", reference);
        // The state is also kept as a dynamic property, since the loading and not fetched tiles
        // are painted alike.
        setProperty("picture", stateName(state));
        m_remove->setObjectName(QStringLiteral("removeImage"));
        m_remove->setToolTip(QStringLiteral("Remove"));
        m_remove->setIcon(ui::glyphIcon(ui::Glyph::Close, Qt::white));
        m_remove->setIconSize(QSize(16, 16));
        m_remove->setFixedSize(kRemoveButtonSize, kRemoveButtonSize);
        m_remove->setCursor(Qt::PointingHandCursor);
        // A radius of half the button size, 12 for 24, turns the square button into a disc.
        m_remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }"
                                               "QToolButton:disabled { background: %3; }")
                                    .arg(ui::cssColor(ui::Theme::error))
                                    .arg(kRemoveButtonSize / 2)
                                    .arg(ui::cssColor(ui::Theme::error, 110)));
    }

    QToolButton* removeButton() const { return m_remove; }

    static QString stateName(State state)
    {
        switch (state) {
        case State::Loading:
            return QStringLiteral("loading");
        case State::Loaded:
            return QStringLiteral("loaded");
        case State::Broken:
            return QStringLiteral("broken");
        case State::NotFetched:
            return QStringLiteral("not fetched");
        }
        return {};
    }

protected:
    // The button's place depends on the tile's width, which the grid sets only after construction,
    // so it is moved on each resize.
    void resizeEvent(QResizeEvent*) override { m_remove->move(width() - kRemoveButtonSize - 4, 4); }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), ui::Theme::cornerRadius, ui::Theme::cornerRadius);
        painter.fillPath(shape, ui::Theme::fieldFill);
        const QRectF icon(width() * 0.3, height() * 0.3, width() * 0.4, height() * 0.4);
        switch (m_state) {
        case State::Loaded: {
            // The scaled picture covers the whole tile and sticks out on its longer side, so it is
            // centred and clipped to the rounded shape. A 400 x 300 thumbnail on a 150 tile is
            // drawn 200 x 150 from x = -25, which cuts 25 from the left and the right.
            painter.setClipPath(shape);
            const QSizeF size = QSizeF(m_image.size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
            const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                                size.height());
            painter.drawImage(target, m_image);
            break;
        }
        case State::Broken:
            ui::drawGlyph(painter, icon, ui::Glyph::BrokenImage, ui::Theme::error);
            break;
        case State::NotFetched:
        case State::Loading:
            ui::drawGlyph(painter, icon, ui::Glyph::Image, ui::Theme::border);
            break;
        }
        // The clip must go before the border is drawn, or it would shave the outline's edge. The
        // half-pixel inset then puts the one-pixel pen on whole pixels.
        painter.setClipping(false);
        painter.setPen(QPen(ui::Theme::border, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), ui::Theme::cornerRadius,
                                ui::Theme::cornerRadius);
    }

private:
    State m_state;
    QImage m_image;
    QToolButton* m_remove;
};

// The tiles in rows: as many columns as fit with tiles at most 150 wide, all tiles of one square size, 8 apart.
class ImageTileGrid : public QWidget {
public:
    explicit ImageTileGrid(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("imageGrid"));
    }

    // Takes over the new tiles, which must already be children of this grid, and drops the
    // previous set.
    void setTiles(QList<ImageTile*> tiles)
    {
        // A tile may be the one whose remove button is being handled: it goes once control is back in the loop.
        for (ImageTile* old : std::as_const(m_tiles)) {
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        m_tiles = std::move(tiles);
        for (ImageTile* tile : m_tiles)
            tile->show();
        place();
    }
    const QList<ImageTile*>& tiles() const { return m_tiles; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // The column count is (width + 8) / 158 rounded up, so tiles shrink to fill the row and do not
    // grow past 150. A width of 624 gives 4 columns of exactly 150; at 625 it becomes 5 columns of
    // (625 - 32) / 5 = 118. The outer max calls keep columns and side at 1 or more while the
    // widget has no real width yet.
    void place()
    {
        const int available = std::max(width(), 1);
        const int columns =
            std::max(1, (available + kTileGap + kMaxTileSize + kTileGap - 1) / (kMaxTileSize + kTileGap));
        const int side = std::max(1, (available - kTileGap * (columns - 1)) / columns);
        for (int i = 0; i < m_tiles.size(); ++i)
            m_tiles[i]->setGeometry((i % columns) * (side + kTileGap), (i / columns) * (side + kTileGap), side, side);
        // Rows are rounded up too: 5 tiles in 4 columns take 2 rows. The minimum height is what
        // gives the surrounding scroll area its vertical range.
        const int rows = (int(m_tiles.size()) + columns - 1) / columns;
        setMinimumHeight(rows == 0 ? 0 : rows * side + (rows - 1) * kTileGap);
    }

    QList<ImageTile*> m_tiles;
};

JobImagesTab::JobImagesTab(QWidget* parent)
    : QWidget(parent)
    , m_addButton(
          new QPushButton(ui::glyphIcon(ui::Glyph::AddAPhoto, ui::Theme::card), QStringLiteral("Add Photo"), this))
    , m_emptyText(new QLabel(QStringLiteral("No images attached."), this))
    , m_scroll(new QScrollArea(this))
    , m_grid(new ImageTileGrid(m_scroll))
{
    setObjectName(QStringLiteral("jobImagesTab"));
    auto* heading = new QLabel(QStringLiteral("Attached Images (Max 5)"), this);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    heading->setFont(font);
    // The returned task is not awaited; the coroutine runs on by itself after the click handler
    // returns.
    connect(m_addButton, &QPushButton::clicked, this, [this] { pickJobImage(); });

    m_emptyText->setObjectName(QStringLiteral("noImages"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setStyleSheet(QStringLiteral("color: %1;").arg(ui::cssColor(ui::Theme::mutedText)));
    m_scroll->setWidget(m_grid);
    // The grid has to follow the viewport's width, because place() derives the columns from it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* row = new QHBoxLayout;
    row->addWidget(heading, 1);
    row->addWidget(m_addButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);
    layout->addLayout(row);
    // Both widgets get the stretch, as refresh() shows just one of them at a time.
    layout->addWidget(m_emptyText, 1);
    layout->addWidget(m_scroll, 1);
    refresh();
}

// Leaves the added and removed lists alone, so photos set here do not count as added in this edit
// and discardChanges() will not delete their files.
void JobImagesTab::setReferences(QStringList references)
{
    m_references = std::move(references);
    refresh();
    emit referencesChanged();
}

void JobImagesTab::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refresh();
}

// The tab can be destroyed during each co_await, so self is tested before members are used again.
// m_adding is set before the first wait and disables the button, which keeps a second click from
// opening another dialog.
QCoro::Task<void> JobImagesTab::pickJobImage()
{
    if (m_readOnly || m_adding || m_references.size() >= kMaxImages)
        co_return;
    const QPointer<JobImagesTab> self(this);
    m_adding = true;
    refresh();
    auto choosing = ui::showDialog(buildSourceDialog(this));
    const int choice = co_await choosing;
    if (self && choice == FromLocalPc) {
        try {
            auto picking = platform::pickPhoto(platform::ImagePicker::instance(), platform::ImageSource::Gallery);
            const std::optional<QString> picked = co_await picking;
            if (self && picked) {
                auto saving = saveJobImage(*picked, kLocalPhoto);
                co_await saving;
            }
        } catch (const std::exception& error) {
            platform::consoleLine(QStringLiteral("Error handling picked image: ") + platform::describeError(error));
            if (self)
                ui::showMessage(this, QStringLiteral("Error saving image: ") + platform::describeError(error),
                                ui::Tone::Failure);
        }
    } else if (self && choice == FromWebcam) {
        ui::Navigator* navigator = ui::Navigator::of(this);
        if (!navigator)
            navigator = ui::appNavigator();
        if (navigator) {
            auto* page = new WebcamCaptureScreen(platform::CameraService::instance());
            // The page, not the tab, is the connection's context: a photo saved after the tab has
            // gone must still reach the handler, so that its file can be deleted. The handler
            // therefore holds the tab by QPointer.
            connect(page, &WebcamCaptureScreen::photoSaved, page,
                    [tab = QPointer<JobImagesTab>(this)](const QString& path) {
                        if (tab)
                            tab->addSavedPhoto(path);
                        else
                            deletePhotoFiles({path}); // the editor that asked for it has gone without saving
                    });
            navigator->push(page);
        }
    }
    // Reached after a dismissed dialog and a reported error as well, so the button comes back. For
    // the webcam this happens once the page is pushed; the photo arrives later through photoSaved.
    if (self) {
        m_adding = false;
        refresh();
    }
}

// Reads the picked file off the GUI thread and stores its bytes as a new photo, whose path becomes
// the reference. An error thrown in the background surfaces at the co_await and is reported here,
// so the caller's handler deals with the picking itself.
QCoro::Task<void> JobImagesTab::saveJobImage(QString pickedFile, QString source)
{
    const QPointer<JobImagesTab> self(this);
    try {
        auto reading = platform::runInBackground<QByteArray>([pickedFile] {
            QFile file(pickedFile);
            if (!file.open(QIODevice::ReadOnly))
                throw platform::AppError(file.errorString());
            return file.readAll();
        });
        const QByteArray bytes = co_await reading;
        auto saving = saveNewPhoto(source, bytes);
        const QString path = co_await saving;
        if (self)
            addSavedPhoto(path);
        else
            deletePhotoFiles({path}); // the editor that asked for it has gone without saving
    } catch (const std::exception& error) {
        platform::consoleLine(QStringLiteral("Error handling picked image: ") + platform::describeError(error));
        if (self)
            ui::showMessage(this, QStringLiteral("Error saving image: ") + platform::describeError(error),
                            ui::Tone::Failure);
    }
}

// The path goes into both lists: m_references is what the job will hold, m_addedThisEdit is what
// discardChanges() must delete.
void JobImagesTab::addSavedPhoto(const QString& path)
{
    m_references.append(path);
    m_addedThisEdit.append(path);
    refresh();
    emit referencesChanged();
}

// Only the reference goes now; the file stays until commitChanges(), so an abandoned edit still
// has its photo. Web references are not queued, as there is no local file to delete. A photo added
// and removed in the same edit is in both lists, so either ending deletes it.
void JobImagesTab::removeImage(int index)
{
    if (m_readOnly || index < 0 || index >= m_references.size())
        return;
    const QString reference = m_references.takeAt(index);
    if (!isWebReference(reference))
        m_removedThisEdit.append(reference);
    refresh();
    emit referencesChanged();
}

// Belongs after the edited list has been stored, because deleted files cannot be brought back for
// a job that still refers to them. A file is spared if its path is still listed, and a path
// removed twice is deleted once. Both lists are emptied before the wait, so a second call finds
// nothing to do, and no member is touched afterwards.
QCoro::Task<void> JobImagesTab::commitChanges()
{
    QStringList doomed;
    for (const QString& reference : std::as_const(m_removedThisEdit))
        if (!m_references.contains(reference) && !doomed.contains(reference))
            doomed.append(reference);
    m_removedThisEdit.clear();
    m_addedThisEdit.clear();
    auto deleting = deletePhotoFiles(doomed);
    co_await deleting;
}

// Deletes the files saved during this edit and keeps those merely removed from the list.
// m_references itself is not rolled back.
QCoro::Task<void> JobImagesTab::discardChanges()
{
    const QStringList doomed = std::exchange(m_addedThisEdit, {});
    m_removedThisEdit.clear();
    auto deleting = deletePhotoFiles(doomed);
    co_await deleting;
}

void JobImagesTab::refresh()
{
    m_addButton->setEnabled(!m_readOnly && !m_adding && m_references.size() < kMaxImages);
    const bool empty = m_references.isEmpty();
    m_emptyText->setVisible(empty);
    m_scroll->setVisible(!empty);

    QList<ImageTile*> tiles;
    for (int i = 0; i < m_references.size(); ++i) {
        const QString& reference = m_references.at(i);
        // Must come before the lookup below, since it creates the cache entry the tile is built
        // from.
        loadPicture(reference);
        const Picture& picture = m_pictures.value(reference);
        auto* tile = new ImageTile(reference, picture.state, picture.image, m_grid);
        tile->removeButton()->setEnabled(!m_readOnly);
        // The captured index stays right because each change to the list rebuilds all tiles
        // through refresh().
        connect(tile->removeButton(), &QToolButton::clicked, this, [this, i] { removeImage(i); });
        tiles.append(tile);
    }
    m_grid->setTiles(std::move(tiles));
}

void JobImagesTab::loadPicture(const QString& reference)
{
    if (m_pictures.contains(reference))
        return;
    // The entry is made before loading starts, so refreshes in the meantime do not load the
    // picture again. A broken result stays cached as well and is not retried by this tab.
    m_pictures.insert(reference, Picture{});
    if (!isWebReference(reference)) {
        decodePicture(this, reference, [reference] { return thumbnail(QImage(reference)); });
        return;
    }
    const QUrl url(reference);
    // Web images from outside the cloud storage are not requested; their tile shows the plain
    // icon.
    if (!isCloudStorageImage(url, platform::cloudStorageAddress())) {
        m_pictures[reference].state = Picture::State::NotFetched;
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    // A redirect elsewhere would fetch from outside the cloud storage.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_network->get(request);
    // Having the tab as context drops the handler if the tab is destroyed first. A redirect to
    // another origin ends as an error and so shows as broken.
    connect(reply, &QNetworkReply::finished, this, [this, reply, reference] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            showPicture(reference, {Picture::State::Broken, {}});
            return;
        }
        const QByteArray bytes = reply->readAll();
        decodePicture(this, reference, [bytes] { return thumbnail(QImage::fromData(bytes)); });
    });
}

// Decoding and shrinking both run in the background, where QImage may be used. The arguments are
// taken by value because they must outlive the caller across the wait, and the tab is held weakly
// because it may be gone by then.
QCoro::Task<void> JobImagesTab::decodePicture(QPointer<JobImagesTab> tab, QString reference,
                                              std::function<QImage()> decode)
{
    auto decoding = platform::runInBackground<QImage>(std::move(decode));
    const QImage image = co_await decoding;
    if (tab)
        tab->showPicture(reference, {image.isNull() ? Picture::State::Broken : Picture::State::Loaded, image});
}

// The result is cached even if the photo was removed while loading, so it is ready should the same
// reference return; the tiles are rebuilt only if it is still listed.
void JobImagesTab::showPicture(const QString& reference, Picture picture)
{
    m_pictures.insert(reference, picture);
    if (m_references.contains(reference))
        refresh();
}

} // namespace larkmend::jobs
