#pragma once
// The record search page (page 2 of the tool bar): finds the recordings kept
// in storage, plays them with the external player and copies them.
//
// The main window calls initChannelTree each time it shows the page, connects
// signalHomePage to its home page and signalCover to its window cover.

#include "frame/ToolWidget.h"

class VideoRetrievalMainPage;

class VideoRetrievalWidget : public ToolWidget {
    Q_OBJECT
public:
    explicit VideoRetrievalWidget(QWidget* parent = nullptr);

    // Rebuilds the device and camera tree from the data store.
    void initChannelTree();

signals:
    void signalCover(bool isCover);

private:
    VideoRetrievalMainPage* m_mainPage = nullptr;
};
