#pragma once
// One uploaded picture of the feedback form: a 60 x 60 rounded thumbnail with a
// delete button in its top-right corner; pressing the picture opens the viewer.

#include <QByteArray>
#include <QFrame>
#include <QString>

class QPushButton;

namespace clavory {

class UploadImage : public QFrame {
    Q_OBJECT

public:
    // `image`: the picture's local path; `bytes`: its content as uploaded;
    // `url`: the address the service gave it.
    UploadImage(QString image, const QByteArray& bytes, QString url);

    const QString& image() const { return _image; }
    const QString& url() const { return _url; }
    QPushButton* delete_button() const { return _button; }

signals:
    // Asks the strip to remove this thumbnail.
    void clicked(QWidget* thumbnail);

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _on_delete_clicked();

    QString _image;
    QString _url;
    QPixmap _picture;
    QPushButton* _button = nullptr;
};

}  // namespace clavory
