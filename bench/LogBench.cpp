// How long an installation log of many lines takes, from opening to closing, in a real view.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/init.h>

#include <velt/Installer.h>

namespace
{

class BenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// A mix of styles and lengths as an installation of a package writes them.
void WriteLines(InstallLog& log, int count)
{
    for (int line = 0; line < count; ++line)
    {
        switch (line % 4)
        {
        case 0:
            log.Info("Moving \"/games/package/VELT Mod/file", line, ".package\" to \"/docs/Mods/VELT Mod/file",
                     line, ".package\"");
            break;
        case 1: log.Info("Created directory \"/docs/Mods/VELT Mod\""); break;
        case 2: log.Warning("Replacing file \"/docs/VELT/file", line, ".ini\"..."); break;
        default: log.Note("Simulate: std::filesystem::rename"); break;
        }
    }
}

void BM_LogIntoView(benchmark::State& state)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench");
    wxHtmlWindow* view = new wxHtmlWindow(frame, wxID_ANY);
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        view->SetPage(wxString());
        state.ResumeTiming();
        {
            InstallLog log(view);
            WriteLines(log, lines);
        }
    }
    state.SetComplexityN(lines);
    frame->Destroy();
}

} // namespace

BENCHMARK(BM_LogIntoView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

wxIMPLEMENT_APP_NO_MAIN(BenchApp);

int main(int argc, char** argv)
{
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
        return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
