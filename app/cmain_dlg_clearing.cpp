// The main window's expander clearing utility.
#include <cstring>
#include <memory>

#include "app/cmain_dlg.h"
#include "core/model/access_code.h"
#include "core/programming/cprogram_dialog.h"
#include "core/ui/ctool_clearer.h"
#include "core/ui/program_progress_window.h"

namespace vessari {

// Each pass shows the clearing dialog, then runs the clear. The loop ends when the clearing dialog
// is not accepted or the clear run is accepted; a clear run that is not accepted shows the
// clearing dialog again.
void CMainDlg::OnClearingTool() {
    CToolClearer clearer(this);
    while (clearer.exec() == QDialog::Accepted) {
        // A zeroed model whose CN holds the code to clear with; no pending code change.
        auto temporary = std::make_unique<SystemModel>();
        std::memset(temporary.get(), 0, sizeof(SystemModel));
        // The typed code is read as hexadecimal, so "1A2B" gives 0x1A2B; text that does not parse
        // gives 0 from toUInt, and the cast keeps only the low 16 bits.
        const std::uint16_t digits = clearer.useDefaultCode()
                                         ? kDefaultAccessCodeValue
                                         : static_cast<std::uint16_t>(clearer.codeText().toUInt(nullptr, 16));
        storeAccessCode(temporary->Expanders[0].AccessCode, makeAccessCode(digits));

        CProgramDialog request(m_state.programServices());
        // `temporary` lives until the end of this pass of the loop, so the pointer stays valid
        // through RunProgramDialog below.
        request.m_pModel = temporary.get();
        request.m_nExpander = 0;
        request.m_nParam = 0;
        request.m_nOperation = PROG_OP_CLEAR;
        request.m_strCaption = "Expander memory clearing is in progress";
        if (RunProgramDialog(request, this) == QDialog::Accepted) break;
    }
}

}  // namespace vessari
