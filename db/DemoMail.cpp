// The demo's internal mail between users: a short exchange among two staff
// users of the first dealership with messages from the administrator and the
// first staff user, in every situation of both sides, so the mailbox shows
// new, read, trashed and deleted rows. Fixed rows, no random draws.
#include "db/DemoGenerator.h"

namespace zeltdb {

void Generator::mail()
{
    auto mensagem = insert("GER_MENSAGEM", {"USUARIO_ORIGEM", "USUARIO_DESTINO", "ASSUNTO", "MENSAGEM", "DTA_MENSAGEM",
                                            "SITUACAO", "SITUACAO_ORIGEM"});
    const double dia = base_ + 340;  // early December
    mensagem(1, 11, "METAS DE DEZEMBRO",
             "Bom dia.\nAs metas de dezembro foram publicadas no painel da revenda. Revisem os números de veículos novos e "
             "usados e confirmem até sexta-feira se os prazos de entrega dos pedidos em carteira estão mantidos.\nObrigado.",
             dia + 0.35, "L", nullptr);
    mensagem(12, 11, "TROCA DE PLANTAO", "Consegue trocar o plantão de sábado comigo?", dia + 2.42, "L", nullptr);
    mensagem(11, 12, "RESPOSTA: TROCA DE PLANTAO", "Consigo, sem problemas.", dia + 2.47, "N", nullptr);
    mensagem(10, 11, "CLIENTE AGUARDANDO", "O cliente do pedido 4512 ligou pedindo retorno ainda hoje.", dia + 5.6, "N", nullptr);
    mensagem(12, 11, "CAFE", "Café na copa às 16h.", dia + 6.66, "E", nullptr);
    mensagem(10, 12, "ESTOQUE DE PNEUS", "Chegaram os pneus do pedido da oficina.", dia + 7.4, "N", "E");
    mensagem(12, 11, "AVISO ANTIGO", "Mensagem excluída definitivamente.", dia + 1.5, "D", nullptr);
}

}  // namespace zeltdb
