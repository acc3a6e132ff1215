#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

// A titled container (without a close button) whose client is the page host of the device
// shown, or nothing. Page hosts are created as children of GetClientParent().
class CPaneContainerEx : public QWidget {
public:
    static constexpr const char* kTitleFontFamily = "Arial";
    static constexpr int kTitleFontPixels = 20;

    explicit CPaneContainerEx(QWidget* parent = nullptr);

    void SetTitle(const QString& title);
    QString GetTitle() const;
    // Hides the current client and shows this one (null: none). A client that is deleted
    // elsewhere (its plug-in unloaded) simply leaves the container.
    void SetClient(QWidget* client);
    QWidget* GetClient() const { return client_.data(); }
    QWidget* GetClientParent() const { return body_; }

private:
    QLabel* title_;
    QWidget* body_;
    QStackedLayout* stack_;
    QWidget* empty_;
    QPointer<QWidget> client_;
};
