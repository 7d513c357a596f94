// A log sink for a plain HTML window: the whole document is handed over in one AppendToPage once
// it is complete, since the window parses and lays out its whole page on every append.
#pragma once

#include <string>

#include <velt/Installer.h>

class wxHtmlWindow;

class HtmlViewSink : public LogSink
{
public:
    explicit HtmlViewSink(wxHtmlWindow& view) : m_view(&view) {}

    void Opened() override;
    void Line(LogStyle style, const std::string& text, const std::string& fragment) override;
    void Closed() override;

private:
    wxHtmlWindow* m_view;
    std::string m_document;
};
