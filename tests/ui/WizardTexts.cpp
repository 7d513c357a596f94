/*
 * Holds the exact captions, texts and styles that the tests demand of the wizards' message boxes,
 * and the prompts of their directory choosers. A wizard test gets its table from Boxes() of its
 * side and turns an entry into an ExpectBox, which compares caption, message and style for
 * equality when the box opens. A change of wording or style in a wizard therefore needs the same
 * change here. The objects are set up during static initialization, so read them from running
 * tests, not from another file's static initializer.
 */
#include "WizardTexts.h"

#include <wx/defs.h>

// Entries are matched to members by position, so both tables must keep the same order. Adjacent
// literals join with nothing between them, which makes the space at the end of a piece part of the
// text; the two line breaks that end the confirmation count too. Styles are compared whole, so
// wxCENTRE in the second entry matters.
const DirectoryBoxes InstallWizardBoxes{
    {"Can't Find Install Directory",
     "Unable to Determine Sins 4 Directory.\n\nThe installer was unable to determine your Sims "
     "4 installation directory. Please choose your installation directory before continuing.",
     wxOK | wxICON_INFORMATION},
    {"No Docs Dir?",
     "Unable to Determine Sims 4 Documents Directory.\n\nThe installer was unable to find your "
     "Sims 4 documents directory. This is usually at \"[USER_NAME]\\Electronic Arts\\The Sims "
     "4\\\", but that location doesen't appear to exist.\n\nPlease choose your Sims 4 documents "
     "directory before continuing.",
     wxOK | wxCENTRE | wxICON_INFORMATION},
    {"Form Incomplete",
     "Missing Directories.\n\nPlease choose your Sims 4 installation directory and Sims 4 "
     "documents directories before continuing.",
     wxOK | wxICON_ERROR},
    {"Continue Installation?",
     "Remember, VELT is Experimental Software!\n\nUse at your own risk. Talmere or anyone "
     "involved in the development of VELT is not liable for any damage done to your computer. "
     "Backup your save games and save early and often.\n\n",
     wxYES_NO},
    {"Sims 4 Install Directory?",
     "Invalid Sims 4 Directory?\n\nThe directory you have chosen does not appear to be a valid "
     "Sims 4 installation directory.\n\nVELT will NOT work if you don't put the files in the "
     "correct location.\n\nContinue anyway?",
     wxYES_NO},
    {"What's up with the docs, doc?",
     "Invalid Documents Directory?\n\nThe directory you have chosen does not appear to be a "
     "valid Sims 4 documents directory.\n\nContinue anyway?",
     wxYES_NO},
};

// Apart from the fourth, the captions equal those of the install wizard, so it is the message that
// tells the two apart. Don't share the texts: here the missing documents notice runs on without a
// blank line before "Please choose", and the incomplete form has no heading.
const DirectoryBoxes UninstallWizardBoxes{
    {"Can't Find Install Directory",
     "Unable to Determine Sins 4 Directory.\n\nThe uninstaller was unable to determine your "
     "Sims 4 installation directory. Please choose your installation directory before "
     "continuing.",
     wxOK | wxICON_INFORMATION},
    {"No Docs Dir?",
     "Unable to Determine Sims 4 Documents Directory.\n\nThe uninstaller was unable to find "
     "your Sims 4 documents directory. This is usually at \"[USER_NAME]\\Electronic Arts\\The "
     "Sims 4\\\", but that location doesen't appear to exist. Please choose your Sims 4 "
     "documents directory before continuing.",
     wxOK | wxCENTRE | wxICON_INFORMATION},
    {"Form Incomplete",
     "Please choose your Sims 4 installation directory and Sims 4 documents directories before "
     "continuing.",
     wxOK | wxICON_ERROR},
    {"Ready to Uninstall?",
     "Ready to uninstall. Click \"yes\" to proceed with the specified directories.", wxYES_NO},
    {"Sims 4 Install Directory?",
     "Wrong Directory?\n\nThe directory you have chosen does not appear to be a valid Sims 4 "
     "installation directory.\n\nChoosing the wrong directory will NOT uninstall VELT and it "
     "will continue to effect gameplay.\n\nContinue anyway?",
     wxYES_NO},
    {"What's up with the docs, doc?",
     "Wrong Directory?\n\nThe directory you have chosen does not appear to be a valid Sims 4 "
     "documents directory.\n\nContinue anyway?",
     wxYES_NO},
};

// Kept out of the per-wizard tables because its text speaks of installation only; the uninstall
// wizard makes no such check.
const ExpectedBox D3D11UnsupportedBox{
    "D3D11 Unsupported",
    "Your system does not support Direct3D 11.\n\nThis version of VELT requires the Sims 4 to "
    "be run in DirectX 11 mode, which your system does not support. There is a DirectX 9 "
    "version of VELT, but it has been depreciated and is no longer being updated. Find it on "
    "Patreon or Lover's Lab.\n\nContinue with installation anyway?",
    wxYES_NO};

// Both wizards ask the same while the game runs, with Retry on the OK button.
const ExpectedBox GameRunningBox{
    "The Sims 4 is running",
    "The Sims 4 is running.\n\nPlease close the game before you go on: while it runs, it keeps "
    "VELT's files open, and they can't be replaced or removed.\n\nClose The Sims 4, then click "
    "\"Retry\".",
    wxOK | wxCANCEL | wxICON_WARNING};

// The style holds OK and Cancel but no retry flag, so a test answers with wxID_OK or wxID_CANCEL.
// ExpectBox does not compare button labels.
const ExpectedBox AnotherRunBox{
    "The installer is already running",
    "Another run of the installer is working on these folders.\n\nWait until it has finished, "
    "then click \"Retry\".",
    wxOK | wxCANCEL | wxICON_WARNING};

// ExpectChooser compares the whole prompt, final period included.
const std::string InstallDirPrompt = "Choose Sims 4 installation directory.";
const std::string DocumentsDirPrompt = "Choose Sims 4 documents directory.";
