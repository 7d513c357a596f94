// Pieces that the wizards' page layouts are built from.
#pragma once

#include <vector>

#include <wx/font.h>
#include <wx/string.h>

class wxBoxSizer;
class wxButton;
class wxGauge;
class LogView;
class wxSizer;
class wxTextCtrl;
class wxStaticText;
class wxWindow;
class wxWizard;
class wxWizardPageSimple;

namespace velt::wizard
{

// A font of the default family and normal style, as the pages use for emphasis and for small
// print.
wxFont PageFont(int pointSize, wxFontWeight weight);
// The toolkit's normal size in the given weight.
wxFont NormalSizeFont(wxFontWeight weight);

// A left-aligned text on a page. No wrapping width is set: the text breaks where it holds a
// line break, and otherwise wherever the native control breaks it.
wxStaticText* NewPageText(wxWindow* page, const wxString& text);

// A row of an empty single-line field, which takes the row's spare width, and its button,
// both added with `itemFlags`.
wxBoxSizer* NewDirectoryRow(wxWindow* page, wxTextCtrl*& field, wxButton*& button,
                            const wxString& buttonLabel, int itemFlags);

// The log page's view of the log, which takes the page's spare height, and below it the
// current step, the progress bar and a row of buttons ending in "Save Log...", added to the
// page's sizer. Returns the row, for a page that offers more than saving.
wxBoxSizer* AddLogControls(wxWindow* page, wxSizer* sizer, LogView*& view, wxStaticText*& step,
                    wxGauge*& progress, wxButton*& saveButton);

// Gives a page the sizer its controls were added to, and the page the size the sizer needs.
void FinishPage(wxWindow* page, wxSizer* sizer);

// Links each page to the one before it and the one after it in the list.
void ChainPages(const std::vector<wxWizardPageSimple*>& pages);

// Sizes the wizard's page area from `sizingPage`'s best size, at least 760 x 205, and at least
// each page's own minimum size and the width of its texts that cannot wrap onto a second line.
void SizePageArea(wxWizard& wizard, const std::vector<wxWizardPageSimple*>& pages,
                  wxWindow* sizingPage);

} // namespace velt::wizard
