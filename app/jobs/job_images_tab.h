#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QScrollArea;

namespace larkmend::jobs {

class ImageTile;
class ImageTileGrid;

// The "Images" tab of the job editor: the job's photos (at most 5) as tiles, "Add Photo" and a remove button
// on each tile.
//
// A photo is written to the images folder as soon as it is added, but the job refers to it only once saved, so
// the files follow the job, not the edit: after a save the editor calls commitChanges(), which deletes the
// files of the photos removed during the edit; when the editor is left without saving it calls
// discardChanges(), which deletes the files of the photos added during the edit and keeps every removed one.
class JobImagesTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxImages = 5;

    explicit JobImagesTab(QWidget* parent = nullptr);

    // The photo references in list order: local paths and web addresses, as the job stores them.
    const QStringList& references() const { return m_references; }
    // The job's stored photos, already resolved for this PC, in one step; nothing of it is an edit.
    void setReferences(QStringList references);

    // A read-only tab shows its photos, but neither "Add Photo" nor the remove buttons respond.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // "Add Photo": asks for the source, then picks a file or opens the webcam page.
    QCoro::Task<void> pickJobImage();
    // Copies the picked file into the images folder as <source>_<milliseconds>.jpg and adds it.
    QCoro::Task<void> saveJobImage(QString pickedFile, QString source);
    // Adds a photo the webcam page has saved.
    void addSavedPhoto(const QString& path);
    // Takes the photo out of the list; its file stays until the job is saved.
    void removeImage(int index);

    QCoro::Task<void> commitChanges();
    QCoro::Task<void> discardChanges();

signals:
    void referencesChanged();

private:
    // What a tile shows for its reference.
    struct Picture {
        enum class State { Loading, Loaded, Broken, NotFetched } state = State::Loading;
        QImage image;
    };

    void refresh();
    void loadPicture(const QString& reference);
    void showPicture(const QString& reference, Picture picture);
    static QCoro::Task<void> decodePicture(QPointer<JobImagesTab> tab, QString reference,
                                           std::function<QImage()> decode);

    QStringList m_references;
    QStringList m_addedThisEdit;   // files written during this edit
    QStringList m_removedThisEdit; // local references taken out during this edit
    QHash<QString, Picture> m_pictures;
    bool m_readOnly = false;
    bool m_adding = false;

    QPushButton* m_addButton;
    QLabel* m_emptyText;
    QScrollArea* m_scroll;
    ImageTileGrid* m_grid;
    QNetworkAccessManager* m_network = nullptr;

    friend class ImageTile;
};

} // namespace larkmend::jobs
