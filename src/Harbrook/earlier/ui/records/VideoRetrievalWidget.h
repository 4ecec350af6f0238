#pragma once
// The earlier "Record Search" page (tool-bar page 2): the record search
// content in a page frame. The frame's OK and Cancel stay visible and do
// nothing here.

#include "frame/ToolWidget.h"

class VideoRetrievalMainPage;

class VideoRetrievalWidget : public ToolWidget {
    Q_OBJECT
public:
    explicit VideoRetrievalWidget(QWidget* parent = nullptr);

    VideoRetrievalMainPage* mainPage() const { return m_mainPage; }

private:
    VideoRetrievalMainPage* m_mainPage;
};
