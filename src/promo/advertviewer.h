// SPDX-License-Identifier: LicenseRef-Mervak
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QScrollArea;
class QSlider;
class QToolButton;
class QPushButton;

namespace Mervak {

class BusyIndicator;
class ServerConnection;
class TSonucBilgisi;

/*!
    The opening adverts, shown once after login: one advert at a time with its title and
    picture, paged with the buttons or the Left and Right keys; any other key, and "Kapat",
    close without action. A click on an advert that carries an action closes the viewer with
    Accepted; actionText() then tells what to do.

    Each page loads in the background on the viewer's own copy of the connection; it asks
    the count again, so the paging bounds follow the latest count. While a page loads, paging
    waits: buttons and keys do nothing until it has finished, so one load at a time uses the
    connection.
*/
class AdvertViewer : public QDialog
{
    Q_OBJECT

public:
    explicit AdvertViewer(QWidget *parent = nullptr);
    ~AdvertViewer() override;

    // Loads the first advert. Each page is loaded on a clone of \a connection of its own, so
    // the connection must outlive the viewer. The session is not needed by any call of the
    // viewer.
    void Ac(const ServerConnection &connection, const TSonucBilgisi *session = nullptr);

    int count() const { return m_count; }       // adet
    int position() const { return m_position; } // sirasi, from 1
    QString actionText() const { return m_action; }
    bool isLoading() const { return m_loading; }
    QString positionText() const;

    // Percent of the size that fits the picture area; 100 fits.
    static constexpr int MinimumZoom = 25;
    static constexpr int MaximumZoom = 400;
    static constexpr int ZoomStep = 25;
    int zoom() const;
    void setZoom(int percent);

    void showPrevious();
    void showNext();
    // A click on the picture.
    void choose();

Q_SIGNALS:
    // A page load has ended (shown or not).
    void pageLoaded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showAdvert(int position);
    void setPicture(const QImage &image);
    void showPicture();

    const ServerConnection *m_connection = nullptr; // con
    QLabel *m_title = nullptr;
    QLabel *m_picture = nullptr;
    QScrollArea *m_pictureArea = nullptr;
    QSlider *m_zoom = nullptr;
    QLabel *m_positionLabel = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QPushButton *m_close = nullptr;
    BusyIndicator *m_busy = nullptr;
    QImage m_image;
    int m_count = 0; // adet
    int m_position = 0;
    QString m_action; // arama
    bool m_loading = false;
};

} // namespace Mervak
