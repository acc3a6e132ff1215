/*
 * A titled pane whose body is a stacked layout. The stack starts with an empty placeholder, and
 * each client joins it the first time it is set. SetClient only switches the current page and
 * hides the previous client. Clients are never removed here, so a client set again is found in the
 * stack and shown again.
 */
#include "ui/PaneContainer.h"

#include <QFrame>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

CPaneContainerEx::CPaneContainerEx(QWidget* parent)
    : QWidget(parent),
      title_(new QLabel(this)),
      body_(new QWidget(this)),
      stack_(new QStackedLayout(body_)),
      empty_(new QWidget(body_)) {
    setObjectName("CPaneContainerEx");
    title_->setObjectName("paneTitle");
    body_->setObjectName("paneClient");
    // The title font: the system's font as "Arial", bold, 20 pixels high (the font
    // configuration gives a metric-compatible face where Arial itself is not installed).
    QFont font = title_->font();
    font.setFamily(kTitleFontFamily);
    font.setPixelSize(kTitleFontPixels);
    font.setWeight(QFont::Bold);
    title_->setFont(font);
    title_->setFrameShape(QFrame::StyledPanel);
    title_->setContentsMargins(4, 2, 4, 2);
    // The minimum height comes from the size hint taken with the bold 20-pixel font already set,
    // so the title bar keeps that height.
    title_->setMinimumHeight(title_->sizeHint().height());
    stack_->addWidget(empty_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(title_);
    layout->addWidget(body_, 1);
}

void CPaneContainerEx::SetTitle(const QString& title) {
    title_->setText(title);
}

QString CPaneContainerEx::GetTitle() const {
    return title_->text();
}

void CPaneContainerEx::SetClient(QWidget* client) {
    // The old client is hidden only when a different one takes its place. Setting the same client
    // again just shows it again.
    if (client_ != nullptr && client_ != client) {
        client_->hide();
    }
    client_ = client;
    // Null brings back the empty placeholder. The previous client has already been hidden above.
    if (client == nullptr) {
        stack_->setCurrentWidget(empty_);
        return;
    }
    // A client is added to the stack only once. Later calls find it with indexOf and switch to it.
    if (stack_->indexOf(client) < 0) {
        stack_->addWidget(client);
    }
    stack_->setCurrentWidget(client);
    client->show();
}
