#pragma once
/* The plain-C face of the skin library (for its writers): two exports.
 *
 *   void AssignSkins(void* lista, ZeltSkinLinha adiciona);
 *       calls adiciona(lista, line) once per skin, line being the skin's
 *       name, "=" and its resource name, NUL-terminated UTF-8.
 *   const ZeltModuloRecursos* ExportHandle(void);
 *       the library's resources; the skins are those of type "DXSKINS", one
 *       per skin under its resource name. A skin resource is UTF-8 text: a
 *       first line "ZELTSKIN <name>" and a Qt style sheet after it.
 *
 * Everything the library hands out stays valid while it is loaded. */
#ifdef __cplusplus
extern "C" {
#endif

typedef void (*ZeltSkinLinha)(void* lista, const char* linha);

typedef struct ZeltRecurso {
    const char* tipo;
    const char* nome;
    const char* dados;
    unsigned long tamanho;
} ZeltRecurso;

typedef struct ZeltModuloRecursos {
    const ZeltRecurso* recursos;
    int quantidade;
} ZeltModuloRecursos;

typedef void (*ZeltAssignSkins)(void* lista, ZeltSkinLinha adiciona);
typedef const ZeltModuloRecursos* (*ZeltExportHandle)(void);

#ifdef __cplusplus
}
#endif
