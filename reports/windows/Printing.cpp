#include "Printing.h"

#include "FormOutputs.h"
#include "FrmPrint.h"

#include <memory>

namespace kav {

void InstallPrinting(UiContext& ctx) {
    // One output for the whole run, as long-lived as the context it serves.
    static std::unique_ptr<PrinterFormOutput> output;
    output = std::make_unique<PrinterFormOutput>(ctx.notifier);
    ctx.forms = output.get();
    ctx.openPrintDialog = [&ctx](QWidget* parent) {
        FrmPrint dialog(ctx, parent);
        dialog.exec();
    };
}

} // namespace kav
