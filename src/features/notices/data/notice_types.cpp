#include "features/notices/data/notice_types.h"

namespace verallo {

const QList<NoticeKind>& noticeKinds() {
    static const QList<NoticeKind> kinds{
        {NoticeType::StockOut, "stockOut", "Producto agotado", "Cuando un producto se acaba", 0xE070,
         NoticeTone::Warn, true, false, "/inventario?f=out"},
        {NoticeType::StockLow, "stockLow", "Stock bajo", "Cuando quedan pocas unidades", 0xE08F,
         NoticeTone::Warn, true, false, "/inventario?f=low"},
        {NoticeType::Order, "order", "Pedido nuevo", "Pedidos que llegan del catálogo", 0xE07D,
         NoticeTone::Info, true, false, "/mas/pedidos"},
        {NoticeType::Sale, "sale", "Venta de un vendedor", "Cuando alguien de tu equipo vende", 0xE01C,
         NoticeTone::Info, true, true, "/mas/historial"},
        {NoticeType::Receivable, "receivable", "Fiados por cobrar", "Fiados con más de una semana", 0xE026,
         NoticeTone::Warn, false, false, "/mas/por-cobrar"},
        {NoticeType::Shift, "shift", "Turno sin cerrar", "Si te olvidas de cerrar la caja", 0xE08C,
         NoticeTone::Warn, false, false, "/mas/turno"},
        {NoticeType::Rate, "rate", "Cambio de la tasa", "Cuando el dólar o el euro se mueven mucho", 0xE02E,
         NoticeTone::Info, false, true, "/mas/monedas"},
        {NoticeType::Goal, "goal", "Meta del día", "Cuando alcanzas un día normal de ventas", 0xE03D,
         NoticeTone::Good, false, true, "/inicio"},
        {NoticeType::Sync, "sync", "Copia sin enviar", "Si tus datos no logran subir al servidor", 0xE02A,
         NoticeTone::Danger, false, true, "/mas/sincronizacion"},
        {NoticeType::Invite, "invite", "Equipo", "Cuando alguien acepta tu invitación", 0xE096,
         NoticeTone::Good, false, true, "/mas/usuarios"},
        {NoticeType::Update, "update", "Versión nueva", "Cuando hay una actualización de la app", 0xE034,
         NoticeTone::Info, true, false, "/mas/configuracion"},
        {NoticeType::Summary, "summary", "Resumen del día", "Un cierre corto por la noche", 0xE088,
         NoticeTone::Info, false, true, "/mas/mi-dia"},
    };
    return kinds;
}

const NoticeKind& noticeKind(NoticeType type) {
    return noticeKinds()[static_cast<int>(type)];
}

QString noticeTypeName(NoticeType type) {
    return QString::fromLatin1(noticeKind(type).name);
}

std::optional<NoticeType> noticeTypeNamed(const QString& name) {
    for (const NoticeKind& kind : noticeKinds())
        if (name == QLatin1String(kind.name))
            return kind.type;
    return std::nullopt;
}

QList<NoticeType> noticeTypesFor(bool isAdmin) {
    QList<NoticeType> types;
    for (const NoticeKind& kind : noticeKinds())
        if (isAdmin || !kind.adminOnly)
            types << kind.type;
    return types;
}

} // namespace verallo
